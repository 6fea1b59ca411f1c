/*
 * Fetches the WeChat settings through one shared service object: the call sends an empty JSON
 * object and passes settingFromReply along to turn the reply into the block's result.
 */
#include "shop/MZWXSettingService.h"

MZWXSettingService& MZWXSettingService::klass() {
  static MZWXSettingService instance;
  return instance;
}

platform::Result<std::optional<MZWXSettingModel>> MZWXSettingService::settingFromReply(const nlohmann::json& reply) {
  return MZWXSettingModel::fromReply(reply);
}

std::shared_ptr<platform::HttpTask> MZWXSettingService::getWXSettingWithResultBlock(
    PLResultCompletion<std::optional<MZWXSettingModel>> block) {
  return klass().call<std::optional<MZWXSettingModel>>(kGet, nlohmann::json::object(), settingFromReply, std::move(block));
}
