#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/lists/MZProductModel.h"
#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"

// One tier of a full-cut activity: the amount an order must reach and what it then gets. Every key
// is required in a reply.
class MZPreferentialModel {
 public:
  double payMoney = 0;  // yuan
  bool isFreePost = false;
  double cutPay = 0;  // yuan
  std::int64_t giveScore = 0;
  std::int64_t giveTicketID = 0;  // voucher group; 0 for none
  std::string giveTicketName;
  std::int64_t giftID = 0;  // 0 for none
  std::string giftName;     // empty when the gift no longer exists

  friend bool operator==(const MZPreferentialModel&, const MZPreferentialModel&) = default;
  static const platform::JsonModel<MZPreferentialModel>& jsonModel();
};

// A full-cut activity as the editor, the tier screen and the list hold it. Tiers and goods are
// values, so a copy is deep: the editor compares its working copy against the record it came from.
class MZFullCutModel {
 public:
  static constexpr const char* kSingleForm = "普通优惠";
  static constexpr const char* kMultiForm = "多级优惠";

  std::int64_t activity_id = 0;  // 0 until stored
  std::string title;
  std::string beginTime;  // "yyyy-MM-dd HH:mm", a reply may carry more after it
  std::string endTime;
  std::string creatTime;
  std::string promoteForm = kSingleForm;
  std::vector<MZPreferentialModel> promote_list{MZPreferentialModel{}};
  bool isAllProduct = true;
  std::vector<MZProductModel> product_list;

  // Maps an activity object of a reply; a key left out keeps the value of a new record.
  static platform::Result<MZFullCutModel> fromDictionary(const nlohmann::json& dictionary);

  // The reply's labels and the labels written back.
  static std::string promoteFormFromJson(const std::string& preferenceType);
  static std::string promoteFormToJson(const std::string& promoteForm);
  static bool isAllProductFromJson(const std::string& rangeType);
  static std::string isAllProductToJson(bool isAllProduct);

  // The request texts: "100.00,10.00,0,0,0,0;200.00,25.50,1,50,123,7" and "11,12".
  std::string preferenceRulesText() const;
  std::string specifyItemIdsText() const;

  static const platform::JsonModel<MZFullCutModel>& jsonModel();
};
