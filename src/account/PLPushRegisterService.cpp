#include "account/PLPushRegisterService.h"

#include "account/PLPushRegisterWithoutTokenService.h"

namespace {

PLServiceCompletion wholeReplyTo(PLJsonResultBlock resultBlock) {
  return [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>& task,
                                                const PLServiceResponse& response,
                                                const std::optional<platform::Error>& error) {
    if (resultBlock) resultBlock(task, placcount::replyObject(response), error);
  };
}

constexpr const char* kPushPath = "mzvpartner.app.active/1.0.0/set";

}  // namespace

PLPushRegisterService& PLPushRegisterService::klass() {
  static PLPushRegisterService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> PLPushRegisterService::registerToPushWithAppVersion(const std::string& appVersion,
                                                                                        const std::string& deviceToken,
                                                                                        const std::string& registerType,
                                                                                        const std::string& clientId,
                                                                                        PLJsonResultBlock resultBlock) {
  if (getAccessTokenFromKeychain().empty()) {
    return PLPushRegisterWithoutTokenService::registerToPushWithAppVersion(appVersion, deviceToken, registerType,
                                                                           clientId, std::move(resultBlock));
  }
  if (appVersion.empty() || deviceToken.empty() || registerType.empty()) {
    if (resultBlock) resultBlock(nullptr, nullptr, placcount::argumentError("信息不能为空"));
    return nullptr;
  }
  nlohmann::json parameters = {
      {"type", registerType}, {"device_token", deviceToken}, {"version", appVersion}, {"client_id", clientId}};
  return klass().startDataTaskWithParameters(parameters, kPushPath, PLCachePolicy::kNetworkOnly,
                                             wholeReplyTo(std::move(resultBlock)));
}

std::shared_ptr<platform::HttpTask> PLPushRegisterService::registerToPushWithAppVersion(const std::string& appVersion,
                                                                                        const std::string& deviceToken,
                                                                                        const std::string& clientId,
                                                                                        PLJsonResultBlock resultBlock) {
  return registerToPushWithAppVersion(appVersion, deviceToken, "apns", clientId, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> PLPushRegisterService::clearPushTokenWithResultBlock(
    PLJsonResultBlock resultBlock) {
  return klass().startDataTaskWithParameters(nlohmann::json::object(), "mzvpartner.app.active/1.0.0/delete",
                                             PLCachePolicy::kNetworkOnly, wholeReplyTo(std::move(resultBlock)));
}
