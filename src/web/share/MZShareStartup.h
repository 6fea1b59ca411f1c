#pragma once

#include <cstdint>
#include <memory>

#include "web/share/PLShareSDK.h"

// The final share results in words: "分享成功", "分享失败", "取消分享".
class MZShareResultToasts : public PLShareDelegate {
 public:
  void shareResponse(std::int64_t result, std::int64_t type) override;
};

// Sharing's part of the application's start-up.
class MZShareStartup {
 public:
  static constexpr const char* kQQAppId = "3867205913";
  static constexpr const char* kWechatAppId = "wx3a8f0e2d7c1b5e49";
  static constexpr const char* kWeiboAppKey = "6475390182";

  // Registers the application with QQ, WeChat and Weibo (in that order), makes the result toasts
  // the result delegate, lets the forced-logout alert close an open share grid, and puts the
  // one-picture text on the pasteboard whenever the application enters the background.
  static void configure();
  static bool isConfigured();
};
