#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/ApplicationDelegate.h"
#include "service/MZServerConfig.h"

// The application's delegate: configures every service at launch in a fixed order, forwards
// pushes, the push token and opened URLs, and turns share results into toasts.
class MZAppDelegate : public platform::ApplicationDelegate {
 public:
  explicit MZAppDelegate(MZServerConfig config) : config_(std::move(config)) {}

  // The names of the start-up steps done so far, in the order they ran.
  const std::vector<std::string>& startupSteps() const { return steps_; }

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
  // 0 shared, 1 failed, 2 cancelled; the share type is not read.
  static void shareResponse(int result, int type);
  // "<ab cd>" as the system describes a token: without the angle brackets and blanks.
  static std::string tokenText(const std::string& description);
  // Whether a push payload may be handled (an object within the depth bound); logs the ones dropped.
  static bool acceptedPush(const nlohmann::json& payload);
  // Shows or takes away the arrears overlay when the server's answer differs from the session's.
  static void recheckArrears();

 private:
  void step(const char* name);

  MZServerConfig config_;
  std::vector<std::string> steps_;
};
