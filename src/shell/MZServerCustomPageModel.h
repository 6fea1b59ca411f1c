#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// One server-defined action row (a tool, a trade button). Only its record so far: what kind of
// action a row names and how it runs belong to the action tool.
class MZServerCustomPageModel {
 public:
  std::string tool_icon;
  std::string tool_title;
  std::string tool_value;
  std::int64_t new_sign = 0;
  std::optional<std::string> created_time;
  std::optional<std::string> tool_type;
  std::optional<std::string> tool_parameter;

  static const platform::JsonModel<MZServerCustomPageModel>& jsonModel() {
    using M = MZServerCustomPageModel;
    static const auto model = platform::JsonModel<M>("MZServerCustomPageModel")
                                  .required("tool_icon", &M::tool_icon)
                                  .required("tool_title", &M::tool_title)
                                  .required("tool_value", &M::tool_value)
                                  .required("new_sign", &M::new_sign)
                                  .optional("created_time", &M::created_time)
                                  .optional("tool_type", &M::tool_type)
                                  .optional("tool_parameter", &M::tool_parameter);
    return model;
  }
  // The row as the JSON object it came from, so a row written out and read back is the same row.
  nlohmann::json toDictionary() const { return platform::toJson(*this); }
};
