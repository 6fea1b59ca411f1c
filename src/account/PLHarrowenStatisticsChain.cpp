/*
 * Turns an account registration into a statistics event and hands it to the installed recorder, or
 * writes it to the log when there is none.
 */
#include "account/PLHarrowenStatisticsChain.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"

PLHarrowenStatisticsChain& PLHarrowenStatisticsChain::sharedManager() {
  static PLHarrowenStatisticsChain* instance = [] {
    auto* created = new PLHarrowenStatisticsChain;
    // A reset drops only the recorder; the instance stays, so references from sharedManager remain
    // valid.
    platform::registerResetHook([created] { created->recorder_ = nullptr; });
    return created;
  }();
  return *instance;
}

void PLHarrowenStatisticsChain::registerAccountEventWithAdminId(const std::optional<std::int64_t>& adminId) {
  // Only a missing id stops the event; an id of 0 is still reported.
  if (!adminId) return;
  nlohmann::json parameters = {{"phone", MZKeyChainController::sharedInstance()->userName()}, {"admin_id", *adminId}};
  if (recorder_) {
    recorder_(kRegisterEvent, parameters);
  } else {
    platform::logInfo(std::string("statistics event ") + kRegisterEvent + ": " + parameters.dump());
  }
}
