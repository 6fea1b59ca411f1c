#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "service/PLResultCompletion.h"

// The small pings to the maker's statistics endpoint (the first launch, a registration, each
// activation, a new shop), the analytics and ad-tracking reports that go with them, and the
// analytics event of a received push. None of them shows anything. Main loop only.
class MZTrackingPings {
 public:
  // Done, or the error whose message is the text to show, of the first launch ping.
  using CompletionBlock = PLResultCompletion<void>;

  static constexpr const char* kAdTrackingAppKey = "5b3e0f7c91a64d28e6f1b0c7a2d94e63";
  static constexpr const char* kAdTrackingChannel = "AppStore";

  // The device's id: one per installation, as the vendor id is.
  static std::string getIDFV();
  // The application launched: the analytics session and the ad tracking start, and on the first
  // launch of the installation the launch pings go.
  static void appLaunched();
  static void sendLaunchInfoWithBlock(CompletionBlock block);
  static void sendRegisterInfoWithAdimId(std::int64_t adminId, const std::string& account);
  static void sendAppActivit();
  static void sendAPPShopCreateWithAccount(std::int64_t teamId);
  static void statisticPushNotification(const nlohmann::json& payload, bool inBackground);
};
