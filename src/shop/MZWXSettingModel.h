#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"

// The shop's WeChat public-account settings. All five flags are required.
struct MZWXSettingModel {
  bool is_bind_weixin = false;
  bool is_weixin_service = false;
  bool is_weixin_unauthorized_service = false;
  bool is_weixin_publisher = false;
  bool is_weixin_unauthorized_publisher = false;
  static const platform::JsonModel<MZWXSettingModel>& jsonModel();
  // The settings of a reply's `response`, the mapping's error, or neither when `response` is no
  // object.
  static platform::Result<std::optional<MZWXSettingModel>> fromReply(const nlohmann::json& reply);
};

