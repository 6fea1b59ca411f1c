#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/SKUItemModel.h"
#include "platform/foundation/Result.h"

// One SKU of a goods item. Its specification arrives as the text "properties_name_json" and is kept
// as the property list plus its display form "name:value;name:value".
class SKUModel {
 public:
  std::string outer_id;
  std::string sku_id;
  std::string quantity;
  std::string price;
  std::optional<std::string> properties;
  std::vector<SKUItemModel> propertiesArray;

  // A SKU of a reply or of an exported SKU. Values of the wrong kind are an error; the caller skips
  // such a SKU.
  static platform::Result<std::shared_ptr<SKUModel>> fromJson(const nlohmann::json& json);
  nlohmann::json toJson() const;
  std::shared_ptr<SKUModel> copy() const { return std::make_shared<SKUModel>(*this); }

  // Reads the server's specification text; an empty text only clears the display form, an
  // unreadable one gives an empty specification.
  void setProperties_name_json(const std::string& text);
  // "name:value;" per property, without the last semicolon.
  static std::string displayText(const std::vector<SKUItemModel>& items);
};
