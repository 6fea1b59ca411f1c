#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "account/screens/MZProfileScreens.h"
#include "platform/ui/NavigationController.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "tests/support/ui/NavigationStack.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZProgressHUD.h"

namespace profiletest {

inline constexpr std::int64_t kSelfId = 42;

inline std::string gw(const std::string& apiMethod) { return "/gw/oauthentry/" + apiMethod; }

// A signed-in merchant (admin 42 of shop 7) with the profile screens registered, a navigation
// stack in the key window and pictures that load only when a test says so.
class ProfileScreenTest : public accounttest::AccountTest, protected mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    accounttest::AccountTest::SetUp();
    registerProfileScreens();
    signIn();
    MZKeyChainController::putNickName(std::string("nick"), kSelfId);
    images = mztest::FakeImageLoader::install();
    showNavigationStack();
    // The service layer's toasts reach the window as the program's UI wiring sends them.
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    accounttest::AccountTest::TearDown();
  }
  static bool hudVisible() { return MZProgressHUD::shared()->isVisible(); }

  std::shared_ptr<mztest::FakeImageLoader> images;
};

}  // namespace profiletest
