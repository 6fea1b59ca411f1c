/*
 * Converts a goods item to and from JSON, and builds copies, archives and the SKU records for
 * sending on top of that. fromJson maps the plain keys through ProductFields, moves them into a
 * ProductModel, then passes the lists and a numeric template_id to the import hooks. toJson writes
 * the same keys back, and copy and decode feed its result to fromJson again. A new property
 * therefore has to be added in all of these places. allowUpdateSKUProperties is not part of the
 * JSON, so copy and encode carry it separately.
 */
#include "goods/ProductModel.h"

#include <charconv>
#include <cmath>

#include "goods/MZSKUProperty.h"

namespace {

// The properties the mapper fills by itself; the four hooked keys are read apart.
struct ProductFields {
  // Optional members keep a missing key apart from an empty value. The plain ones fall back to the
  // defaults written here, which fromJson copies over those of ProductModel, so the two sets must
  // agree.
  std::optional<std::string> produce_id;
  std::optional<std::string> createTime;
  std::string desc;
  bool isVirtual = false;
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
  std::optional<std::string> title;
  std::optional<std::int64_t> cid;
  std::optional<std::string> promotion_cid;
  std::optional<std::vector<MZTagModel>> tags;
  bool is_supplier_item = false;
  std::int32_t item_type = 0;
  bool has_component = false;
  // Optional here although the model's member is not, so that a missing key leaves the model's
  // default of -1 in place.
  std::optional<std::int64_t> template_id;
  std::string template_title = ProductModel::kOrdinaryTemplateTitle;
  bool join_level_discount = true;
  std::int64_t auto_listing_time = 0;

  static const platform::JsonModel<ProductFields>& jsonModel() {
    using F = ProductFields;
    // The keys must match those in toJson, or copies and archives lose the property.
    static const auto model = platform::JsonModel<F>("ProductModel")
                                  .optional("num_iid", &F::produce_id)
                                  .optional("created", &F::createTime)
                                  .optional("desc", &F::desc)
                                  .optional("is_virtual", &F::isVirtual)
                                  .optional("num", &F::count)
                                  .optional("post_fee", &F::postFee)
                                  .optional("delivery_template_id", &F::delivery_template_id)
                                  .optional("delivery_template_fee", &F::delivery_template_fee)
                                  .optional("delivery_template_name", &F::delivery_template_name)
                                  .optional("purchase_right", &F::purchase_right)
                                  .optional("ump_level", &F::ump_level)
                                  .optional("ump_level_text", &F::ump_level_text)
                                  .optional("ump_tags", &F::ump_tags)
                                  .optional("ump_tags_text", &F::ump_tags_text)
                                  .optional("price", &F::price)
                                  .optional("title", &F::title)
                                  .optional("cid", &F::cid)
                                  .optional("promotion_cid", &F::promotion_cid)
                                  .optional("item_tags", &F::tags)
                                  .optional("is_supplier_item", &F::is_supplier_item)
                                  .optional("item_type", &F::item_type)
                                  .optional("has_component", &F::has_component)
                                  .optional("template_id", &F::template_id)
                                  .optional("template_title", &F::template_title)
                                  .optional("join_level_discount", &F::join_level_discount)
                                  .optional("auto_listing_time", &F::auto_listing_time);
    return model;
  }
};

// Treats a missing key and a JSON null alike. The returned pointer refers into the given json and
// is valid as long as that value is neither changed nor destroyed.
const nlohmann::json* present(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  return it == json.end() || it->is_null() ? nullptr : &*it;
}

platform::Error notAList(const char* key) {
  return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType,
                         std::string("ProductModel: ") + key + " is not a list");
}

platform::Error notAnId(const char* key) {
  return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType,
                         std::string("ProductModel: an entry of ") + key + " is not an id");
}

}  // namespace

// Reduces the accepted forms to one integer: 5, 5.0 and "5" all give 5, while 5.5, "5a", an empty
// text, a boolean and null give nothing.
std::optional<std::int64_t> MZRightIdValue(const MZRightId& id) {
  if (id.is_number_integer()) return id.get<std::int64_t>();
  if (id.is_number_float()) {
    // The range test below is written as a negation so that NaN, for which every comparison is
    // false, is rejected too.
    const double value = id.get<double>();
    // Whole values inside the 64-bit range only (checked before converting); anything else is not an id.
    if (!(value > -9.2e18 && value < 9.2e18) || value != std::trunc(value)) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (!id.is_string()) return std::nullopt;
  const auto& text = id.get_ref<const std::string&>();
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  // from_chars takes a leading minus but no plus sign or leading space, and reports an error for a
  // number beyond 64 bits.
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // Requiring the parse to stop at the end of the text rejects trailing characters, as in "12x".
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

MZRightId MZRightIdText(std::int64_t id) { return std::to_string(id); }

platform::Result<std::shared_ptr<ProductModel>> ProductModel::fromJson(const nlohmann::json& json) {
  // "template_id" 0 must become -1, which only the number hook does; the mapper may read other kinds.
  nlohmann::json plain = json;
  // Points into the caller's json, not into plain, so it stays valid after the key is erased from
  // plain.
  const nlohmann::json* templateNumber = nullptr;
  if (const auto* t = json.is_object() ? present(json, "template_id") : nullptr; t && t->is_number()) {
    templateNumber = t;
    plain.erase("template_id");
  }
  // A mapping error is returned from here, before a model is created.
  MZ_TRY(auto fields, platform::fromJson<ProductFields>(plain));
  auto item = std::make_shared<ProductModel>();
  item->produce_id = std::move(fields.produce_id);
  item->createTime = std::move(fields.createTime);
  item->desc = std::move(fields.desc);
  item->isVirtual = fields.isVirtual;
  item->count = std::move(fields.count);
  item->postFee = std::move(fields.postFee);
  item->delivery_template_id = fields.delivery_template_id;
  item->delivery_template_fee = std::move(fields.delivery_template_fee);
  item->delivery_template_name = std::move(fields.delivery_template_name);
  item->purchase_right = fields.purchase_right;
  // Checked before the lists are moved out below. The check rejects the whole item on one bad id
  // but does not convert: a number stays a number and a text stays a text.
  for (const auto* ids : {&fields.ump_level, &fields.ump_tags}) {
    if (!*ids) continue;
    for (const auto& id : **ids)
      if (!MZRightIdValue(id)) return notAnId(ids == &fields.ump_level ? "ump_level" : "ump_tags");
  }
  item->ump_level = std::move(fields.ump_level);
  item->ump_level_text = std::move(fields.ump_level_text);
  item->ump_tags = std::move(fields.ump_tags);
  item->ump_tags_text = std::move(fields.ump_tags_text);
  item->price = std::move(fields.price);
  item->title = std::move(fields.title);
  item->cid = fields.cid;
  item->promotion_cid = std::move(fields.promotion_cid);
  item->tags = std::move(fields.tags);
  item->is_supplier_item = fields.is_supplier_item;
  item->item_type = fields.item_type;
  item->has_component = fields.has_component;
  if (fields.template_id) item->template_id = *fields.template_id;
  item->template_title = std::move(fields.template_title);
  item->join_level_discount = fields.join_level_discount;
  item->auto_listing_time = fields.auto_listing_time;

  // Runs on the original number that was kept out of the mapper, so that 0 is translated.
  if (templateNumber) item->setTemplate_idWithNumber(*templateNumber);
  // A missing or null key leaves images unset, while an empty list sets an empty vector; toJson
  // keeps the two apart.
  if (const auto* images = present(json, "item_imgs")) {
    if (!images->is_array()) return notAList("item_imgs");
    item->setImagesWithArray(*images);
  }
  if (const auto* skus = present(json, "skus")) {
    // The list as a whole must have the right kind, whereas a single SKU that fails to map is
    // passed over inside the hook.
    if (!skus->is_array()) return notAList("skus");
    item->setSkusWithArray(*skus);
  }
  if (const auto* messages = present(json, "messages")) {
    if (!messages->is_array()) return notAList("messages");
    item->setMessagesWithArray(*messages);
  }
  return item;
}

std::shared_ptr<ProductModel> ProductModel::produceWithDic(const nlohmann::json& json) {
  if (json.is_null()) return nullptr;
  auto item = fromJson(json);
  // The error is dropped here; a caller that needs the reason has to use fromJson.
  return item ? *item : nullptr;
}

void ProductModel::setImagesWithArray(const nlohmann::json& array) {
  std::vector<std::shared_ptr<PhotoModel>> list;
  for (const auto& entry : array) {
    if (auto photo = platform::fromJson<PhotoModel>(entry)) list.push_back(std::make_shared<PhotoModel>(std::move(*photo)));
  }
  // Replaces the earlier pictures as a whole, even when no entry could be mapped.
  images = std::move(list);
}

void ProductModel::setSkusWithArray(const nlohmann::json& array) {
  // Recomputed on each import: it stays true unless a mapped SKU has more than one property. Two
  // SKUs with one property each leave it true, one SKU with two makes it false, and an empty list
  // leaves it true.
  allowUpdateSKUProperties = true;
  skus.clear();
  for (const auto& entry : array) {
    auto sku = SKUModel::fromJson(entry);
    // Skipped before the flag is looked at, so an entry that does not map has no influence on it.
    if (!sku) continue;
    if (allowUpdateSKUProperties && (*sku)->propertiesArray.size() > 1) allowUpdateSKUProperties = false;
    skus.push_back(std::move(*sku));
  }
}

void ProductModel::setMessagesWithArray(const nlohmann::json& array) {
  std::vector<std::shared_ptr<CommentModel>> list;
  for (const auto& entry : array) {
    if (auto comment = platform::fromJson<CommentModel>(entry)) list.push_back(std::make_shared<CommentModel>(std::move(*comment)));
  }
  messages = std::move(list);
}

void ProductModel::setTemplate_idWithNumber(const nlohmann::json& number) {
  // A fraction is cut towards zero before the test, so 0, 0.0 and 0.5 all become -1, while 5 and
  // -2 stay as they are.
  const auto value = number.is_number_integer() ? number.get<std::int64_t>()
                                                : static_cast<std::int64_t>(number.get<double>());
  template_id = value == 0 ? kOrdinaryTemplate : value;
}

nlohmann::json ProductModel::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  auto put = [&out](const char* key, const auto& value) {
    // Tells optionals from plain values at compile time: an empty optional leaves its key out, a
    // plain value is written even when empty or zero.
    if constexpr (requires { value.has_value(); }) {
      if (value) out[key] = *value;
    } else {
      out[key] = value;
    }
  };
  put("num_iid", produce_id);
  put("created", createTime);
  put("desc", desc);
  put("is_virtual", isVirtual);
  // Written even when empty, so that a list that was set comes back as set.
  if (images) {
    auto list = nlohmann::json::array();
    for (const auto& photo : *images) {
      if (photo) list.push_back(platform::toJson(*photo));
    }
    out["item_imgs"] = std::move(list);
  }
  put("num", count);
  put("post_fee", postFee);
  put("delivery_template_id", delivery_template_id);
  put("delivery_template_fee", delivery_template_fee);
  put("delivery_template_name", delivery_template_name);
  put("purchase_right", purchase_right);
  put("ump_level", ump_level);
  put("ump_level_text", ump_level_text);
  put("ump_tags", ump_tags);
  put("ump_tags_text", ump_tags_text);
  put("price", price);
  // skus is not optional, so the key is present in the output even without SKUs.
  auto skuList = nlohmann::json::array();
  for (const auto& sku : skus) {
    if (sku) skuList.push_back(sku->toJson());
  }
  out["skus"] = std::move(skuList);
  put("title", title);
  put("cid", cid);
  put("promotion_cid", promotion_cid);
  if (tags) out["item_tags"] = platform::toJsonArray(*tags);
  put("is_supplier_item", is_supplier_item);
  put("item_type", item_type);
  put("has_component", has_component);
  // The number passes through the template hook on the way back; the default -1 is not 0 and so
  // survives unchanged.
  put("template_id", template_id);
  put("template_title", template_title);
  put("join_level_discount", join_level_discount);
  put("auto_listing_time", auto_listing_time);
  if (messages) {
    auto list = nlohmann::json::array();
    for (const auto& comment : *messages) {
      if (comment) list.push_back(platform::toJson(*comment));
    }
    out["messages"] = std::move(list);
  }
  return out;
}

std::shared_ptr<ProductModel> ProductModel::copy() const {
  // Going through JSON gives the copy its own pictures, SKUs and messages; copying the members
  // would share them through their pointers.
  auto copied = fromJson(toJson());
  // The JSON form of a model always maps back; failing here is a fault in toJson.
  auto item = copied ? *copied : std::make_shared<ProductModel>();
  // fromJson derived the flag from the SKUs, which may differ from the value set on this item, so
  // it is overwritten last.
  item->allowUpdateSKUProperties = allowUpdateSKUProperties;
  return item;
}

nlohmann::json ProductModel::encode() const {
  // nlohmann::json reads a list of pairs that start with a string as an object, so this yields two
  // named members.
  return {{"json", toJson()}, {kArchiveFlagKey, allowUpdateSKUProperties}};
}

platform::Result<std::shared_ptr<ProductModel>> ProductModel::decode(const nlohmann::json& archive) {
  if (!archive.is_object() || !archive.contains("json")) {
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonMissingKey, "ProductModel archive: json is missing");
  }
  MZ_TRY(auto item, fromJson(archive["json"]));
  // If the flag is absent or not a boolean, the value fromJson derived from the SKUs stands.
  if (auto flag = archive.find(kArchiveFlagKey); flag != archive.end() && flag->is_boolean()) {
    item->allowUpdateSKUProperties = flag->get<bool>();
  }
  return item;
}

nlohmann::json ProductModel::getSKUJsonArray() const {
  auto list = nlohmann::json::array();
  for (const auto& sku : skus) {
    if (!sku) continue;
    MZSKUProperty record;
    for (const auto& property : sku->propertiesArray) {
      // A property missing its name or its value is left out of the record, but the SKU itself is
      // still sent.
      if (property.name && property.value) record.sku_property[*property.name] = *property.value;
    }
    record.sku_quantity = sku->quantity;
    record.sku_price = sku->price;
    // For the distribution item type, 10, the SKU's own id is sent in the outer id field; other
    // types send outer_id.
    record.sku_outer_id = item_type == kDistributionItemType ? sku->sku_id : sku->outer_id;
    list.push_back(record.toJson());
  }
  return list;
}

std::string ProductModel::getAllMessages() const {
  std::string text;
  if (!messages) return text;
  // A flag rather than a test for empty text decides on the comma, so an empty first name still
  // gets its separator: "" and "b" give ",b". Null entries are skipped without one, so "a", null,
  // "b" give "a,b".
  bool first = true;
  for (const auto& comment : *messages) {
    if (!comment) continue;
    if (!first) text += ",";
    text += comment->name;
    first = false;
  }
  return text;
}
