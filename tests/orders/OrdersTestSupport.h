#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "orders/MZOrderModel.h"
#include "orders/MZOrdersStore.h"
#include "tests/account/AccountTestSupport.h"

namespace orderstest {

inline nlohmann::json fixture(const std::string& name) {
#ifdef MZ_ORDERS_FIXTURE_DIR
  std::ifstream in(std::filesystem::path(MZ_ORDERS_FIXTURE_DIR) / name);
#else
  std::ifstream in(std::filesystem::path(MZ_TEST_DATA_DIR) / "fixtures" / name);
#endif
  return nlohmann::json::parse(in);
}

// Trade `index` of the fixture page.
inline nlohmann::json tradeJson(std::size_t index = 0) { return fixture("trades-page.json")["response"]["trades"][index]; }

inline MZOrderModel trade(const std::string& tid, const std::string& created, const std::string& payTime = "",
                          std::size_t like = 0) {
  auto model = platform::fromJson<MZOrderModel>(tradeJson(like)).value();
  model.tid = tid;
  model.created = created;
  model.pay_time = payTime;
  return model;
}

// A signed-in admin of shop 7 with the gateway on the scripted transport.
class OrdersTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // As the folder's wiring does at start-up: the trade store does not register its entity itself.
    MZOrdersStore::registerEntities();
    signIn();
  }
  void chooseShop(std::int64_t team) { MZKeyChainController::putTeamWithName("shop " + std::to_string(team), team, 1); }
};

}  // namespace orderstest
