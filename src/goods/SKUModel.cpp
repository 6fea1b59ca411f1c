/*
 * Converts a SKU from JSON and back, and derives its display text from the specification. fromJson
 * maps the plain fields through SKUFields first and applies properties_name_json afterwards, so a
 * non-empty specification text overrides both properties and propertiesArray. toJson writes those
 * two results instead of the source text, and fromJson reads them back through the same keys.
 */
#include "goods/SKUModel.h"

namespace {

struct SKUFields {
  std::string outer_id;
  std::string sku_id;
  std::string quantity;
  std::string price;
  std::optional<std::string> properties;
  std::optional<std::vector<SKUItemModel>> propertiesArray;

  static const platform::JsonModel<SKUFields>& jsonModel() {
    static const auto model = platform::JsonModel<SKUFields>("SKUModel")
                                  .optional("outer_id", &SKUFields::outer_id)
                                  .optional("sku_id", &SKUFields::sku_id)
                                  .optional("quantity", &SKUFields::quantity)
                                  .optional("price", &SKUFields::price)
                                  .optional("properties", &SKUFields::properties)
                                  .optional("propertiesArray", &SKUFields::propertiesArray);
    return model;
  }
};

}  // namespace

platform::Result<std::shared_ptr<SKUModel>> SKUModel::fromJson(const nlohmann::json& json) {
  MZ_TRY(auto fields, platform::fromJson<SKUFields>(json));
  auto sku = std::make_shared<SKUModel>();
  sku->outer_id = std::move(fields.outer_id);
  sku->sku_id = std::move(fields.sku_id);
  sku->quantity = std::move(fields.quantity);
  sku->price = std::move(fields.price);
  sku->properties = std::move(fields.properties);
  if (fields.propertiesArray) sku->propertiesArray = std::move(*fields.propertiesArray);
  // A missing, null or numeric value is ignored, whereas a boolean, array or object fails the
  // whole SKU.
  if (auto it = json.find("properties_name_json"); it != json.end() && !it->is_null()) {
    if (it->is_string()) {
      sku->setProperties_name_json(it->get<std::string>());
    } else if (!it->is_number()) {
      return platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType,
                             "SKUModel: properties_name_json is not a text");
    }
  }
  return sku;
}

nlohmann::json SKUModel::toJson() const {
  nlohmann::json out = {{"outer_id", outer_id}, {"sku_id", sku_id}, {"quantity", quantity}, {"price", price}};
  if (properties) out["properties"] = *properties;
  out["propertiesArray"] = platform::toJsonArray(propertiesArray);
  return out;
}

void SKUModel::setProperties_name_json(const std::string& text) {
  // Only the display form is emptied; a propertiesArray read earlier stays.
  if (text.empty()) {
    properties = std::string();
    return;
  }
  propertiesArray.clear();
  // Exceptions are off, so malformed text yields a discarded value that is no array, leaving the
  // list and the display text empty. Array entries that cannot be mapped are skipped singly.
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_array()) {
    for (const auto& entry : parsed) {
      if (auto item = platform::fromJson<SKUItemModel>(entry)) propertiesArray.push_back(std::move(*item));
    }
  }
  properties = displayText(propertiesArray);
}

// A missing part is written as "(null)": Color with Red, then Size without a value, gives
// "Color:Red;Size:(null)".
std::string SKUModel::displayText(const std::vector<SKUItemModel>& items) {
  std::string text;
  for (const auto& item : items) {
    text += item.name.value_or("(null)") + ":" + item.value.value_or("(null)") + ";";
  }
  // pop_back on an empty string is undefined, hence the check for an empty list.
  if (!text.empty()) text.pop_back();
  return text;
}
