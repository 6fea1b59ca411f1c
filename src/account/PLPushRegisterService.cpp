/*
 * Registers the device for push messages and withdraws that registration. Registering chooses its
 * route by the keychain: with an access token the call is made here, without one it is handed to
 * PLPushRegisterWithoutTokenService. The logout in PLLoginService uses the withdrawal and deletes
 * the tokens once it has answered.
 */
#include "account/PLPushRegisterService.h"

#include "account/PLPushRegisterWithoutTokenService.h"
#include "service/PLServiceReply.h"

PLPushRegisterService& PLPushRegisterService::klass() {
  static PLPushRegisterService instance;
  return instance;
}

// The braces become a JSON object, not an array, because each inner pair starts with a string.
nlohmann::json PLPushRegisterService::registrationParameters(const std::string& appVersion,
                                                             const std::string& deviceToken,
                                                             const std::string& registerType,
                                                             const std::string& clientId) {
  return {{"type", registerType}, {"device_token", deviceToken}, {"version", appVersion}, {"client_id", clientId}};
}

std::shared_ptr<platform::HttpTask> PLPushRegisterService::registerToPushWithAppVersion(
    const std::string& appVersion, const std::string& deviceToken, const std::string& registerType,
    const std::string& clientId, PLResultCompletion<nlohmann::json> completion) {
  // This comes before the argument check, so without a token the arguments are passed on unchecked
  // along with the completion.
  if (getAccessTokenFromKeychain().empty()) {
    return PLPushRegisterWithoutTokenService::registerToPushWithAppVersion(appVersion, deviceToken, registerType,
                                                                           clientId, std::move(completion));
  }
  // The client id is not among the required values and is sent even when empty.
  if (appVersion.empty() || deviceToken.empty() || registerType.empty()) {
    completion(placcount::argumentError("信息不能为空"));
    return nullptr;
  }
  return klass().call<nlohmann::json>(kSet, registrationParameters(appVersion, deviceToken, registerType, clientId),
                                      PLServiceReply::whole, std::move(completion));
}

std::shared_ptr<platform::HttpTask> PLPushRegisterService::registerToPushWithAppVersion(
    const std::string& appVersion, const std::string& deviceToken, const std::string& clientId,
    PLResultCompletion<nlohmann::json> completion) {
  // The short form fixes the register type to "apns" and otherwise follows the same route.
  return registerToPushWithAppVersion(appVersion, deviceToken, "apns", clientId, std::move(completion));
}

std::shared_ptr<platform::HttpTask> PLPushRegisterService::clearPushTokenWithResultBlock(
    PLResultCompletion<nlohmann::json> completion) {
  // The parameters are an empty object: the request itself names no device token.
  return klass().call<nlohmann::json>(kDelete, nlohmann::json::object(), PLServiceReply::whole, std::move(completion));
}
