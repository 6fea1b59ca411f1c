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
#include "service/MZServiceEnvironment.h"
#include "tests/support/ui/NavigationStack.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZNotificationManager.h"

namespace goodstest {

// A signed-in merchant with a navigation stack in the key window.
class GoodsScreenTest : public GoodsTest, protected mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    showNavigationStack();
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
};

// A goods screen whose service errors reach the merchant as the application shows them.
class ToastingScreenTest : public GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    GoodsScreenTest::TearDown();
  }
};

}  // namespace goodstest
