#pragma once

#include <memory>
#include <string>

#include "account/PLAccountEntryService.h"
#include "account/PLAccountResult.h"

// The push token of a device without a signed-in user, on the signed entry.
class PLPushRegisterWithoutTokenService : public PLAccountEntryService {
 public:
  static constexpr PLServiceEndpoint kSet{"mzvpartner.app.active/1.0.0/set"};

  static PLPushRegisterWithoutTokenService& klass();
  // The answer is the whole reply.
  static std::shared_ptr<platform::HttpTask> registerToPushWithAppVersion(const std::string& appVersion,
                                                                          const std::string& deviceToken,
                                                                          const std::string& registerType,
                                                                          const std::string& clientId,
                                                                          PLResultCompletion<nlohmann::json> completion);
};
