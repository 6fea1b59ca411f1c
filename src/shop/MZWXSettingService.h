#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"
#include "shop/MZWXSettingModel.h"

// Reads the shop's WeChat settings (least form: the one call the fans chart needs).
class MZWXSettingService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzv.shop.weixin.setting/1.0.0/get"};
  static MZWXSettingService& klass();

  // The settings, the request's or the mapping's error, or neither when `response` is no object.
  static std::shared_ptr<platform::HttpTask> getWXSettingWithResultBlock(
      PLResultCompletion<std::optional<MZWXSettingModel>> block);
  static platform::Result<std::optional<MZWXSettingModel>> settingFromReply(const nlohmann::json& reply);
};
