/*
 * Keeps the device's push token in memory and the keychain, and registers it with the push service
 * or withdraws it. An empty token passed to sendApnsToken leads to the withdrawal. Flags stop
 * repeated requests, and the reply handlers report only a success back to the instance.
 */
#include "account/MZPushRegistration.h"

#include "account/MZKeychainStore.h"
#include "account/PLPushRegisterService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "service/MZService.h"
#include "service/PLServiceReply.h"

MZPushRegistration& MZPushRegistration::sharedInstance() { return platform::resettableSingleton<MZPushRegistration>(); }

std::string MZPushRegistration::storedToken() {
  if (token_) return *token_;
  if (auto stored = MZKeychainStore(kApnsNamespace).stringForKey(kApnsKey)) {
    token_ = *stored;
    return *stored;
  }
  // A token missing from the keychain is not remembered, so the next call looks there again.
  return std::string();
}

void MZPushRegistration::deviceTokenReceived(const std::string& token) {
  if (!MZKeychainStore(kApnsNamespace).setString(token, kApnsKey)) {
    platform::logError("push: the device token could not be kept in the keychain");
  }
  // Set even when the keychain write failed, so this run still has the token.
  token_ = token;
}

void MZPushRegistration::sendApnsToken(const std::string& token, bool record) {
  if (token.empty()) {
    cleanDeviceToken();
    return;
  }
  // With record false the token is sent even if tokenSent_ is set, and its reply is not noted.
  if (record && tokenSent_) return;
  PLPushRegisterService::registerToPushWithAppVersion(
      platform::Bundle::main().shortVersion, token, kPushClientId,
      {[record](const platform::Result<nlohmann::json>& reply) {
         if (!reply || !record || !MZService::isSuccess(*reply)) return;
         sharedInstance().tokenRegistered();
       },
       "push token registered"});
}

void MZPushRegistration::cleanDeviceToken() {
  if (emptyTokenCleared_) return;
  PLPushRegisterService::clearPushTokenWithResultBlock({[](const platform::Result<nlohmann::json>& reply) {
                                                          if (!reply) return;
                                                          // A success without a "response" object does not
                                                          // count as a withdrawal.
                                                          if (!PLServiceReply::at(*reply, {"response"}).is_object()) return;
                                                          if (!MZService::isSuccess(*reply)) return;
                                                          sharedInstance().emptyTokenWithdrawn();
                                                        },
                                                        "push token withdrawn"});
}
