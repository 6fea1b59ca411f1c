/*
 * Shared fixture and JSON builders for the shop screen tests. The fixture signs in, puts a
 * navigation stack in the key window and points net at its scripted HTTP. A case then scripts
 * answers, pushes a screen, calls settle() and reads the outcome back through sent(), toasts() and
 * top(). A fixture built on this one has to run its SetUp first, because root, nav and net are
 * filled there.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "service/MZServerCustomPageModel.h"
#include "ui/MZNotificationManager.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace shoptest {

inline std::string gateway(const std::string& method) { return "/gw/oauthentry/" + method; }

inline nlohmann::json gatewayError(std::int64_t code, const std::string& message) {
  return {{"error_response", {{"code", code}, {"msg", message}}}};
}

inline nlohmann::json row(const std::string& title, const std::string& type, std::int64_t newSign = 0,
                          const std::string& value = "") {
  return {{"tool_icon", ""},      {"tool_title", title}, {"tool_value", value},
          {"new_sign", newSign},  {"tool_type", type},   {"tool_parameter", "{}"}};
}

// A screen registered under a name, standing in for one another folder makes.
class StandIn : public platform::ViewController {
 public:
  explicit StandIn(std::string name) { setTitle(std::move(name)); }
};

inline void registerStandIn(const std::string& storyboard, const std::string& identifier) {
  platform::ScreenRegistry::shared().registerScreen(storyboard, identifier,
                                                    [identifier] { return std::make_shared<StandIn>(identifier); });
}

// A signed-in senior admin of shop 7 with a navigation stack in the key window.
class ShopScreenTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    mztest::storeLevel(1);
    root = std::make_shared<platform::ViewController>();
    root->setTitle("root");
    nav = platform::NavigationController::make(root);
    mztest::ui::showInWindow(nav);
    // Service toasts end up in the notification overlay, which is where toasts() looks for them.
    // The hook is static, so TearDown clears it before the next case.
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    net = &http;
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  // Pending work runs first because it may start a push or pop; the clock then moves by one
  // transition so that the animation can end.
  void settle() {
    mztest::settle();
    mztest::ui::advance(platform::ViewController::kTransitionDuration);
  }
  // The texts are read before the clock moves on, so that the next call isn't handed the same
  // toasts. Repeats collapse to their first place: a, b, a gives a, b.
  std::vector<std::string> toasts() {
    auto texts = mztest::ui::windowOverlayTexts();
    mztest::ui::advance(5);
    std::vector<std::string> out;
    for (const auto& t : texts) {
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
  }
  // Request order is kept, so back() is the latest call; the HTTP verb isn't compared.
  std::vector<std::map<std::string, std::string>> sent(const std::string& method) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : (*net)->requests()) {
      if (r.path == gateway(method)) out.push_back(r.parameters());
    }
    return out;
  }
  std::shared_ptr<platform::ViewController> top() const { return nav->viewControllers().back(); }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;
  // The transport the case at hand scripts (a table's case may bring its own).
  mztest::ScriptedHttp* net = nullptr;
};

}  // namespace shoptest
