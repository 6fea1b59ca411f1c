#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// One business-hours entry of an outlet: "HH:mm" opening and closing times (equal: open all day)
// and the weekday names ("周一" to "周日") it repeats on.
class MZDoorShopBSTimeModel {
 public:
  std::string open_time;
  std::string close_time;
  std::vector<std::string> weekdays;

  static const platform::JsonModel<MZDoorShopBSTimeModel>& jsonModel();
  // A reply element is an object or the JSON text of one; anything else, or one that does not map,
  // is nothing.
  static std::optional<MZDoorShopBSTimeModel> fromObjectOrText(const nlohmann::json& element);
  // The object the outlet requests carry, keys in this order.
  nlohmann::ordered_json toObject() const;
};
