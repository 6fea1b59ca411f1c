#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "goods/lists/MZGoodsListsStore.h"
#include "tests/account/AccountTestSupport.h"

namespace goodstest {

inline nlohmann::json fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(MZ_TEST_DATA_DIR) / "fixtures" / name);
  return nlohmann::json::parse(in);
}

// A signed-in admin of shop 7 with the gateway on the scripted transport.
class GoodsTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // As the folder's wiring does at start-up: the goods store does not register its entities itself.
    MZGoodsListsStore::registerEntities();
    signIn();
  }
  void chooseShop(std::int64_t team) { MZKeyChainController::putTeamWithName("shop " + std::to_string(team), team, 1); }
};

}  // namespace goodstest
