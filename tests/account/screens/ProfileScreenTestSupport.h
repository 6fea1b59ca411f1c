#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "account/screens/MZProfileScreens.h"
#include "platform/ui/NavigationController.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZProgressHUD.h"

namespace profiletest {

inline constexpr std::int64_t kSelfId = 42;

inline std::string gw(const std::string& apiMethod) { return "/gw/oauthentry/" + apiMethod; }

// A signed-in merchant (admin 42 of shop 7) with the profile screens registered, a navigation
// stack in the key window and pictures that load only when a test says so.
class ProfileScreenTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    accounttest::AccountTest::SetUp();
    registerProfileScreens();
    signIn();
    session()->admin_id = kSelfId;
    images = mztest::FakeImageLoader::install();
    root = std::make_shared<platform::ViewController>();
    root->setTitle("root");
    nav = platform::NavigationController::make(root);
    mztest::ui::showInWindow(nav);
  }

  void push(const std::shared_ptr<platform::ViewController>& screen) {
    nav->pushViewController(screen, true);
    settle();
  }
  // Replies, then the transition and the toasts' fades.
  void settle() {
    mztest::settle();
    mztest::ui::advance(platform::ViewController::kTransitionDuration);
  }
  std::shared_ptr<platform::ViewController> top() const { return nav->viewControllers().back(); }

  // Every toast text shown since the last call; a toast ends before the next is looked for.
  std::vector<std::string> toasts() {
    auto texts = mztest::ui::windowOverlayTexts();
    mztest::ui::advance(5);
    std::vector<std::string> out;
    for (const auto& t : texts) {
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
  }
  static bool hudVisible() { return MZProgressHUD::shared()->isVisible(); }

  std::shared_ptr<mztest::FakeImageLoader> images;
  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;
};

}  // namespace profiletest
