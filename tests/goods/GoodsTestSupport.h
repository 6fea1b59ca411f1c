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
