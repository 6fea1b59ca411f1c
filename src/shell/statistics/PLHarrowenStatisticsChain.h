#pragma once

#include <cstdint>
#include <optional>

// The application's way into the statistics library: start-up, registration and shop creation
// report through it.
class PLHarrowenStatisticsChain {
 public:
  static PLHarrowenStatisticsChain& sharedManager();

  // Also creates the recorder, which starts following the application's life cycle.
  void plHarrowenStatisticsInit();
  void appFirstLaunchEvent();
  // "user_register" with the session's user name as "phone", sent at once.
  void registerAccountEventWithAdminId(const std::optional<std::int64_t>& adminId);
  // "create_shop" with the team id as "mzv_id", sent at once.
  void createShopEventWithTeamId(const std::optional<std::int64_t>& teamId);
};
