#pragma once

#include <memory>
#include <string>

#include "account/PLAccountOauthEntryService.h"
#include "account/PLAccountResult.h"

// The device's push token for the signed-in account, on the token entry; without an access token
// the registration goes to the signed entry instead.
class PLPushRegisterService : public PLAccountOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kSet{"mzvpartner.app.active/1.0.0/set"};
  static constexpr PLServiceEndpoint kDelete{"mzvpartner.app.active/1.0.0/delete"};

  static PLPushRegisterService& klass();
  // The answers are the whole reply.
  static std::shared_ptr<platform::HttpTask> registerToPushWithAppVersion(const std::string& appVersion,
                                                                          const std::string& deviceToken,
                                                                          const std::string& registerType,
                                                                          const std::string& clientId,
                                                                          PLResultCompletion<nlohmann::json> completion);
  // The type "apns".
  static std::shared_ptr<platform::HttpTask> registerToPushWithAppVersion(const std::string& appVersion,
                                                                          const std::string& deviceToken,
                                                                          const std::string& clientId,
                                                                          PLResultCompletion<nlohmann::json> completion);
  static std::shared_ptr<platform::HttpTask> clearPushTokenWithResultBlock(
      PLResultCompletion<nlohmann::json> completion);

  // The registration's parameters, on either entry.
  static nlohmann::json registrationParameters(const std::string& appVersion, const std::string& deviceToken,
                                               const std::string& registerType, const std::string& clientId);
};
