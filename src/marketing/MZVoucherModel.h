#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/lists/MZProductModel.h"
#include "marketing/MZVoucherTagModel.h"
#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"

struct MZVoucherPreview;

// The goods list of a voucher or a full-cut activity in a reply (`model` names the record in errors);
// a missing list is empty.
platform::Result<std::vector<MZProductModel>> marketingGoodsFromJson(const nlohmann::json& list,
                                                                     const std::string& model);

// A voucher (promo card) as the list screens and the editor hold it. Money is yuan carried as
// text; every key of a reply is optional. A copy is a plain value copy: the goods and tag lists are
// the copy's own, so a setting screen changing the editor's working copy never reaches the list.
class MZVoucherModel {
 public:
  std::int32_t groupId = 0;  // 0 until the voucher is created
  bool isWXCardOn = false;
  std::int32_t status = 0;  // 1 and 2 make the voucher invalid; 2 is a WeChat card under review
  std::string wxCardName;
  std::string wxCardColor;
  std::string wxCardSubName;
  std::string wxCardColorRGB;
  bool isRandomValue = false;
  std::string name;
  std::string quantity;
  std::int32_t stock = 0;
  std::string value;
  std::string minValue;  // local: the lower bound of a random value
  std::string maxValue;
  std::string startDate;
  std::string expireDate;
  bool isRemindOnTime = false;
  bool isUseOnOriginalPrice = false;
  std::string usedDesc;
  std::string servicePhone;
  std::vector<MZProductModel> productArray;
  std::vector<MZVoucherTagModel> tagsArray;
  bool isLimitOrderPrice = true;
  bool canShare = true;
  bool asGiftShare = false;
  std::string orderPrice;
  bool isUsedOnAllProducts = true;  // derived from range_type
  std::int32_t level = 0;
  std::string userLevel = kAllLevels;
  std::int32_t limitedNum = 0;
  std::string limitedText = kNoLimit;  // derived from limitedNum
  std::string fetchUrl;
  std::int32_t fetchUserNum = 0;
  std::int32_t fetchNum = 0;
  std::int32_t useNum = 0;
  bool checked = false;  // local: chosen in the pick-a-voucher list
  bool isExpired = false;
  bool isOnGoing = false;
  std::optional<std::string> range_type;

  static constexpr const char* kAllLevels = "所有会员等级";
  static constexpr const char* kNoLimit = "不限张";

  // Maps a voucher object of a reply, then derives the local fields from it.
  static platform::Result<MZVoucherModel> fromDictionary(const nlohmann::json& dictionary);
  // The voucher as a reply object again; fromDictionary reads it back to an equal voucher.
  nlohmann::json toDictionary() const;

  // A voucher with an id that the platform stopped, that waits for review or that has expired.
  bool isInvalid() const;
  // The editor's change test: the fields a merchant can change, in the order they are compared.
  bool isEqualToVoucher(const MZVoucherModel& other) const;

  // The fields the voucher preview pages are made from.
  MZVoucherPreview preview() const;

  static const platform::JsonModel<MZVoucherModel>& jsonModel();
};
