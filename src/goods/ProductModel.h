#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/CommentModel.h"
#include "goods/lists/MZTagModel.h"
#include "goods/SKUModel.h"
#include "media/PhotoModel.h"
#include "platform/foundation/Result.h"

// A purchase-right id (member level or customer tag) as the item's list holds it: the item's own
// entries keep the form the server gave them (a number or a decimal text), ids ticked on the
// choosers are decimal texts. Read by integer value, and sent as one: a saved list is all numbers.
using MZRightId = nlohmann::json;
// The id's integer value; nothing for an entry that is neither an integer nor a decimal text.
std::optional<std::int64_t> MZRightIdValue(const MZRightId& id);
// The id as the choosers add it.
MZRightId MZRightIdText(std::int64_t id);

// The goods item the create and edit screens work on. Amounts stay the decimal texts of the wire
// ("price", "post_fee" in yuan); arithmetic on them goes through MZMoney's fen.
class ProductModel {
 public:
  static constexpr std::int64_t kOrdinaryTemplate = -1;
  static constexpr std::int64_t kConciseTemplate = -2;
  static constexpr const char* kOrdinaryTemplateTitle = "普通版";
  static constexpr std::int32_t kDistributionItemType = 10;

  std::optional<std::string> produce_id;
  std::optional<std::string> createTime;
  std::string desc;
  bool isVirtual = false;
  std::optional<std::vector<std::shared_ptr<PhotoModel>>> images;
  std::string count;
  std::string postFee;
  std::optional<std::int64_t> delivery_template_id;
  std::optional<std::string> delivery_template_fee;
  std::optional<std::string> delivery_template_name;
  std::optional<std::int64_t> purchase_right;
  std::optional<std::vector<MZRightId>> ump_level;
  std::optional<std::vector<std::string>> ump_level_text;
  std::optional<std::vector<MZRightId>> ump_tags;
  std::optional<std::vector<std::string>> ump_tags_text;
  std::string price;
  std::vector<std::shared_ptr<SKUModel>> skus;
  std::optional<std::string> title;
  std::optional<std::int64_t> cid;
  std::optional<std::string> promotion_cid;
  std::optional<std::vector<MZTagModel>> tags;
  bool allowUpdateSKUProperties = true;
  bool is_supplier_item = false;
  std::int32_t item_type = 0;
  bool has_component = false;
  std::int64_t template_id = kOrdinaryTemplate;
  std::string template_title = kOrdinaryTemplateTitle;
  bool join_level_discount = true;
  std::int64_t auto_listing_time = 0;
  std::optional<std::vector<std::shared_ptr<CommentModel>>> messages;

  // The item of a goods reply, over the defaults. A value of the wrong kind is an error; a picture,
  // SKU or buyer-message entry that does not map is skipped.
  static platform::Result<std::shared_ptr<ProductModel>> fromJson(const nlohmann::json& json);
  // The same, nothing for null or for an object that does not map.
  static std::shared_ptr<ProductModel> produceWithDic(const nlohmann::json& json);
  // Every mapped property under its JSON key; what a copy and an archive carry besides the flag.
  nlohmann::json toJson() const;

  // A separate item with the same JSON form and the same SKU lock.
  std::shared_ptr<ProductModel> copy() const;
  nlohmann::json encode() const;
  static platform::Result<std::shared_ptr<ProductModel>> decode(const nlohmann::json& archive);

  // The SKUs as the service sends them.
  nlohmann::json getSKUJsonArray() const;
  // The names of the buyer-message fields joined with ",".
  std::string getAllMessages() const;

  // Import hooks for the keys whose JSON value is a list, or a number for "template_id".
  void setImagesWithArray(const nlohmann::json& array);
  void setSkusWithArray(const nlohmann::json& array);
  void setMessagesWithArray(const nlohmann::json& array);
  void setTemplate_idWithNumber(const nlohmann::json& number);

  static constexpr const char* kArchiveFlagKey = "allowUpdateSKUProperties";
};
