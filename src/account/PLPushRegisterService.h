#pragma once

#include <memory>
#include <string>

#include "account/PLAccountOauthEntryService.h"
#include "account/PLAccountResult.h"

// The device's push token for the signed-in account, on the token entry; without an access token
// the registration goes to the signed entry instead.
class PLPushRegisterService : public PLAccountOauthEntryService {
 public:
  static PLPushRegisterService& klass();
  // The handlers get the whole reply.
  static std::shared_ptr<platform::HttpTask> registerToPushWithAppVersion(const std::string& appVersion,
                                                                          const std::string& deviceToken,
                                                                          const std::string& registerType,
                                                                          const std::string& clientId,
                                                                          PLJsonResultBlock resultBlock);
  // The type "apns".
  static std::shared_ptr<platform::HttpTask> registerToPushWithAppVersion(const std::string& appVersion,
                                                                          const std::string& deviceToken,
                                                                          const std::string& clientId,
                                                                          PLJsonResultBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> clearPushTokenWithResultBlock(PLJsonResultBlock resultBlock);
};
