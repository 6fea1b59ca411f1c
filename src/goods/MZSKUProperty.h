/*
 * Holds one SKU's texts and writes them as a JSON object, leaving out the optional fields that are
 * not set.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// One SKU in the form the goods service sends.
class MZSKUProperty {
 public:
  std::optional<std::string> sku_price;
  std::map<std::string, std::string> sku_property;
  std::optional<std::string> sku_quantity;
  std::optional<std::string> sku_outer_id;

  nlohmann::json toJson() const {
    // Written even when the map is empty: a SKU with just the price "9.90" gives sku_property {}
    // and sku_price "9.90".
    nlohmann::json out = {{"sku_property", nlohmann::json(sku_property)}};
    if (sku_price) out["sku_price"] = *sku_price;
    if (sku_quantity) out["sku_quantity"] = *sku_quantity;
    if (sku_outer_id) out["sku_outer_id"] = *sku_outer_id;
    return out;
  }
};
