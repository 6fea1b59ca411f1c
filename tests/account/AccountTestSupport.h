#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account/APNSManager.h"
#include "account/MZAccountStartup.h"
#include "account/MZKeyChainController.h"
#include "account/PLBaseAccountService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"

namespace accounttest {

inline constexpr const char* kAppId = "0123456789abcdef0123";
inline constexpr const char* kAppSecret = "00112233445566778899aabbccddeeff";
inline constexpr const char* kClientId = "xelmaranthos";
inline constexpr const char* kClientSecret = "ffeeddccbbaa99887766554433221100";
inline constexpr const char* kDeviceId = "device-1";

inline MZServerConfig testConfig() {
  MZServerConfig config;
  config.gatewayBase = "http://127.0.0.1:9";
  config.statisticsBase = "http://127.0.0.1:10";
  config.appId = kAppId;
  config.appSecret = kAppSecret;
  config.clientId = kClientId;
  config.clientSecret = kClientSecret;
  return config;
}

// The program's start-up for the account library, with the scripted transport in the session.
class AccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MZServerConfig::set(testConfig());
    auto configured = MZAccountStartup::configure(testConfig(), kDeviceId);
    ASSERT_TRUE(configured) << configured.error();
  }

  std::shared_ptr<MZKeyChainController> session() { return MZKeyChainController::sharedInstance(); }

  // Requests whose URL path is `path`.
  std::vector<mztest::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<mztest::RecordedRequest> out;
    for (auto& r : http->requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

  // Signs in as far as the session and the keychain are concerned.
  void signIn(const std::string& token = "tok", std::optional<std::int64_t> teamId = 7) {
    session()->setToken(token);
    PLBaseAccountService::setAccessTokenToKeychain(token);
    PLBaseAccountService::setRefreshTokenToKeychain("refresh-" + token);
    MZKeyChainController::putAccountWithName(std::string("13800000000"));
    MZKeyChainController::putNickName(std::string("nick"), 42);
    if (teamId) MZKeyChainController::putTeamWithName("shop", *teamId, 1);
  }

  mztest::ScriptedHttp http;
};

// Records the forced-logout alerts and can press their button. With `rootExists`, the application's
// first window shows a root screen presenting another, as the signed-in program's window does.
struct AlertRecorder {
  struct Shown {
    std::string message, button;
    std::function<void()> tap;
  };
  std::vector<Shown> shown;
  bool rootExists = true;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::ViewController> root;

  void install() {
    auto& manager = APNSManager::sharedInstance();
    manager.setAlertPresenter([this](const std::string& message, const std::string& button, std::function<void()> tap) {
      shown.push_back({message, button, std::move(tap)});
    });
    if (!rootExists) return;
    root = std::make_shared<platform::ViewController>();
    window = std::make_shared<platform::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    root->presentViewController(std::make_shared<platform::ViewController>(), false);
  }

  // Whether the window's root screen still presents the screen it was given.
  bool rootPresents() const { return root && root->presentedViewController() != nullptr; }
};

}  // namespace accounttest
