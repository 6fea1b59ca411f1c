#pragma once

#include <cstdint>
#include <memory>

#include "web/share/PLShareSDK.h"

// Sharing's part of the application's start-up.
class MZShareStartup {
 public:
  static constexpr const char* kQQAppId = "3867205913";
  static constexpr const char* kWechatAppId = "wx3a8f0e2d7c1b5e49";
  static constexpr const char* kWeiboAppKey = "6475390182";

  // Lets the forced-logout alert close an open share grid, and puts the one-picture text on the
  // pasteboard whenever the application enters the background.
  static void configure();
  // Connects the facade to QQ, WeChat and Weibo, in that order: a step of the application
  // delegate's launch, which also makes itself the facade's response delegate (its toasts).
  static void connectKits();
  static bool isConfigured();
};
