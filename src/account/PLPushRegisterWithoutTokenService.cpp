#include "account/PLPushRegisterWithoutTokenService.h"

PLPushRegisterWithoutTokenService& PLPushRegisterWithoutTokenService::klass() {
  static PLPushRegisterWithoutTokenService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> PLPushRegisterWithoutTokenService::registerToPushWithAppVersion(
    const std::string& appVersion, const std::string& deviceToken, const std::string& registerType,
    const std::string& clientId, PLJsonResultBlock resultBlock) {
  if (appVersion.empty() || deviceToken.empty() || registerType.empty()) {
    if (resultBlock) resultBlock(nullptr, nullptr, placcount::argumentError("信息不能为空"));
    return nullptr;
  }
  nlohmann::json parameters = {
      {"type", registerType}, {"device_token", deviceToken}, {"version", appVersion}, {"client_id", clientId}};
  return klass().startDataTaskWithParameters(
      buildParam(parameters), "mzvpartner.app.active/1.0.0/set", PLCachePolicy::kNetworkOnly,
      [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>& task,
                                             const PLServiceResponse& response,
                                             const std::optional<platform::Error>& error) {
        if (resultBlock) resultBlock(task, placcount::replyObject(response), error);
      });
}
