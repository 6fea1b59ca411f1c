#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Files.h"
#include "tests/account/AccountTestSupport.h"

namespace goodstest {

// A fixture reply of tests/goods/fixtures.
inline nlohmann::json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? nlohmann::json::parse(*bytes) : nlohmann::json();
}

// A signed-in merchant with the scripted transport in the session.
class GoodsTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  static std::string gateway(const std::string& method) { return "/gw/oauthentry/" + method; }
};

}  // namespace goodstest

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "tests/support/ui/UIDriver.h"

namespace goodstest {

// A signed-in merchant with a navigation stack in the key window.
class GoodsScreenTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    root = std::make_shared<platform::ViewController>();
    root->setTitle("root");
    nav = platform::NavigationController::make(root);
    mztest::ui::showInWindow(nav);
  }
  void push(const std::shared_ptr<platform::ViewController>& screen) {
    nav->pushViewController(screen, true);
    settle();
  }
  // Replies, then the transitions.
  void settle() {
    mztest::settle();
    mztest::ui::advance(platform::ViewController::kTransitionDuration);
  }
  std::shared_ptr<platform::ViewController> top() const { return nav->viewControllers().back(); }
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
  // Types one character after another until the field refuses one; answers how many went in.
  static std::size_t typeEach(platform::TextField& field, const std::vector<std::string>& characters) {
    std::size_t typed = 0;
    for (const auto& c : characters) {
      if (!mztest::ui::type(field, c)) break;
      ++typed;
    }
    return typed;
  }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;
};

}  // namespace goodstest
