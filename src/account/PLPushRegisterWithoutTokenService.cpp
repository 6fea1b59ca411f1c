/*
 * Sends a device's push registration on the signed entry. The required texts are checked first,
 * then PLPushRegisterService builds the parameters, so both entries describe a registration in the
 * same way.
 */
#include "account/PLPushRegisterWithoutTokenService.h"

#include "account/PLPushRegisterService.h"
#include "service/PLServiceReply.h"

PLPushRegisterWithoutTokenService& PLPushRegisterWithoutTokenService::klass() {
  static PLPushRegisterWithoutTokenService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> PLPushRegisterWithoutTokenService::registerToPushWithAppVersion(
    const std::string& appVersion, const std::string& deviceToken, const std::string& registerType,
    const std::string& clientId, PLResultCompletion<nlohmann::json> completion) {
  // An empty clientId passes this check and goes on to the parameters. A refusal runs completion
  // before the null task is returned.
  if (appVersion.empty() || deviceToken.empty() || registerType.empty()) {
    completion(placcount::argumentError("信息不能为空"));
    return nullptr;
  }
  const auto parameters =
      PLPushRegisterService::registrationParameters(appVersion, deviceToken, registerType, clientId);
  return klass().call<nlohmann::json>(kSet, buildParam(parameters), PLServiceReply::whole, std::move(completion));
}
