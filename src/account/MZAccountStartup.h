#pragma once

#include <string>

#include "platform/foundation/Result.h"
#include "service/MZServerConfig.h"

// What the program does for the account library at start-up, before the first request: names the
// token items, gives the library the application's id, secret and OAuth client, declares the shop
// cache's entities, and makes the session the one the service bases read.
struct MZAccountStartup {
  static constexpr const char* kKeychainId = "com.novra.mzv.token";
  static constexpr const char* kKeychainGroup = "com.novra.mzv";
  static constexpr const char* kKeychainService = "com.novra.mzv";

  // `deviceId` is the statistics library's device identifier.
  static platform::Result<void> configure(const MZServerConfig& config, const std::string& deviceId);
};
