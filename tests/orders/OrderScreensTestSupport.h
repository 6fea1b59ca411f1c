#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZNotificationManager.h"
#include "tests/orders/OrdersTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace orderstest {

inline std::string gateway(const std::string& method) { return "/gw/oauthentry/" + method; }

inline nlohmann::json gatewayError(std::int64_t code, const std::string& message) {
  return {{"error_response", {{"code", code}, {"msg", message}}}};
}

// A signed-in admin with a screen in the key window that presents the trade screens modally.
class OrderScreenTest : public OrdersTest {
 protected:
  void SetUp() override {
    OrdersTest::SetUp();
    root = std::make_shared<platform::ViewController>();
    root->setTitle("root");
    nav = platform::NavigationController::make(root);
    mztest::ui::showInWindow(nav);
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    OrdersTest::TearDown();
  }
  // Presents the screen in a navigation controller of its own, as the trade actions do.
  void present(const std::shared_ptr<platform::ViewController>& screen) {
    root->presentViewController(platform::NavigationController::make(screen), true);
    settle();
  }
  void settle() {
    mztest::settle();
    mztest::ui::advance(platform::ViewController::kTransitionDuration);
  }
  bool presenting() const { return root->presentedViewController() != nullptr; }
  // Every toast text shown since the last call.
  std::vector<std::string> toasts() {
    auto texts = mztest::ui::windowOverlayTexts();
    mztest::ui::advance(5);
    std::vector<std::string> out;
    for (const auto& t : texts) {
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
  }
  // Parameters of the requests sent to a gateway method, in order.
  std::vector<std::map<std::string, std::string>> sent(const std::string& method) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : http->requests()) {
      if (r.url.find(method) != std::string::npos) out.push_back(r.parameters());
    }
    return out;
  }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;
};

}  // namespace orderstest
