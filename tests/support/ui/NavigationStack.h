#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

namespace mztest::ui {

// A navigation stack in the key window, as screen tests drive it: mix into a fixture and call
// `showNavigationStack()` from its SetUp.
class NavigationStack {
 protected:
  void showNavigationStack() {
    root = std::make_shared<platform::ViewController>();
    root->setTitle("root");
    nav = platform::NavigationController::make(root);
    showInWindow(nav);
  }
  void push(const std::shared_ptr<platform::ViewController>& screen) {
    nav->pushViewController(screen, true);
    settle();
  }
  // Replies, then the transitions.
  static void settle() {
    mztest::settle();
    advance(platform::ViewController::kTransitionDuration);
  }
  std::shared_ptr<platform::ViewController> top() const { return nav->viewControllers().back(); }
  // Every toast text shown since the last call; a toast ends before the next is looked for.
  static std::vector<std::string> toasts() {
    auto texts = windowOverlayTexts();
    advance(5);
    std::vector<std::string> out;
    for (const auto& t : texts) {
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
  }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;
};

}  // namespace mztest::ui
