#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/ApplicationDelegate.h"
#include "service/MZServerConfig.h"

class PLShareDelegate;

// The application's delegate: configures every service at launch in a fixed order, forwards
// pushes, the push token and opened URLs, and turns share results into toasts.
class MZAppDelegate : public platform::ApplicationDelegate {
 public:
  static constexpr const char* kPerformanceAppId = "c1e7a30d5f8b2e6a4d9c0b7f3e1a8d52";
  static constexpr const char* kMtaAppKey = "T7Q2WJ9RXM4P";
  static constexpr const char* kWechatDescription = "demo 2.0";
  // The kind WeChat gives a payment's response.
  static constexpr int kWechatPayResponseType = 5;
  static constexpr std::int64_t kURLCacheMemoryBytes = 16 * 1024 * 1024;
  static constexpr std::int64_t kURLCacheDiskBytes = 100 * 1024 * 1024;

  explicit MZAppDelegate(MZServerConfig config);
  ~MZAppDelegate() override;

  bool didFinishLaunching(const nlohmann::json& options) override;
  void willResignActive() override;
  void didEnterBackground() override;
  void willEnterForeground() override;
  void didBecomeActive() override;
  void didRegisterForRemoteNotifications(const std::string& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(const std::string& reason) override;
  void didReceiveRemoteNotification(const nlohmann::json& payload) override;
  // Social kits answer a share by opening the application with a URL of their own scheme.
  bool handleOpenURL(const std::string& url) override;

  // An opened push, or the one that launched the application.
  void processRemoteNotification(const nlohmann::json& payload);
  // 0 shared, 1 failed, 2 cancelled, anything else no toast; the share type is not read.
  static void shareResponse(std::int64_t result, std::int64_t type);
  // The WeChat kit's response (a payment's result): posted for the screen waiting for it.
  static void onResp(const nlohmann::json& response);
  // "<ab cd>" as the system describes a token: without the angle brackets and blanks.
  static std::string tokenText(const std::string& description);
  // Whether a push payload may be handled (an object within the depth bound); logs the ones dropped.
  static bool acceptedPush(const nlohmann::json& payload);
  // Shows or takes away the arrears overlay when the server's answer differs from the session's.
  static void recheckArrears();

 private:
  static void setUpAppearance();
  static void registerForPushNotifications();

  MZServerConfig config_;
  // The share facade holds its response delegate weakly.
  std::shared_ptr<PLShareDelegate> shareResults_;
};
