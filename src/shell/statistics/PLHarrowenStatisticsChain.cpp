/*
 * Passes start-up, registration and shop creation on to PLHarrowenStatistics and drops the calls
 * whose id is absent.
 */
#include "shell/statistics/PLHarrowenStatisticsChain.h"

#include "account/MZKeyChainController.h"
#include "shell/statistics/PLHarrowenStatistics.h"

PLHarrowenStatisticsChain& PLHarrowenStatisticsChain::sharedManager() {
  static PLHarrowenStatisticsChain instance;
  return instance;
}

void PLHarrowenStatisticsChain::plHarrowenStatisticsInit() { PLHarrowenStatistics::startSendingVerificationRequests(); }

void PLHarrowenStatisticsChain::appFirstLaunchEvent() { PLHarrowenStatistics::trackAppFirstLaunchEvent(); }

void PLHarrowenStatisticsChain::registerAccountEventWithAdminId(const std::optional<std::int64_t>& adminId) {
  // Only a missing id stops the event; 0 is still reported. The user name is read during this
  // call, so the session must already hold it.
  if (!adminId) return;
  PLHarrowenStatistics::trackUserRegisterEvent(
      {{"phone", MZKeyChainController::sharedInstance()->userName()}, {"admin_id", *adminId}});
}

void PLHarrowenStatisticsChain::createShopEventWithTeamId(const std::optional<std::int64_t>& teamId) {
  if (!teamId) return;
  PLHarrowenStatistics::trackEvent("create_shop", {{"mzv_id", *teamId}}, true);
}
