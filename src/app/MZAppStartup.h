#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "service/MZServerConfig.h"

// The one place where the application is put together. The app shell's delegate calls `configure`
// once, before the first screen and before the cache store first opens; every process-wide hook a
// later subsystem needs from an earlier one is installed here and nowhere else.
class MZAppStartup {
 public:
  // `deviceId` is the statistics library's device identifier.
  static platform::Result<void> configure(const MZServerConfig& config, const std::string& deviceId);

  // The parts of `configure`, for tests that set up only what they exercise.
  // Every stored entity; an entity registered after the store opened is an error.
  static platform::Result<void> registerEntities();
  static void registerScreens();
  static void registerShopStateResets();
  static void installHooks();

  // The hooks still at their default (nothing installed), by name; empty after `configure`.
  static std::vector<std::string> missingHooks();
};
