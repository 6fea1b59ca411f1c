/*
 * Checks the registry of reset callbacks kept per owner: registering again replaces the callback
 * but keeps the owner's place, and unregistering removes it.
 */
#include <gtest/gtest.h>

#include "account/MZShopStateResets.h"

namespace {

TEST(MZShopStateResets, RunsEachOwnersLatestResetInFirstRegistrationOrder) {
  std::vector<std::string> ran;
  MZShopStateResets::registerReset("chat", [&] { ran.push_back("chat-1"); });
  MZShopStateResets::registerReset("goods", [&] { ran.push_back("goods"); });
  MZShopStateResets::registerReset("chat", [&] { ran.push_back("chat-2"); });
  MZShopStateResets::registerReset("voucher", [&] { ran.push_back("voucher"); });
  MZShopStateResets::unregisterReset("goods");
  MZShopStateResets::resetAll();
  EXPECT_EQ(ran, (std::vector<std::string>{"chat-2", "voucher"}));
  EXPECT_EQ(MZShopStateResets::owners(), (std::vector<std::string>{"chat", "voucher"}));
}

TEST(MZShopStateResets, AResetMayRegisterAgain) {
  int runs = 0;
  MZShopStateResets::registerReset("self", [&] {
    ++runs;
    MZShopStateResets::registerReset("other", [&] { ++runs; });
  });
  // The owner added during this run waits for the next one: the first run counts 1, the second
  // runs both callbacks and reaches 3.
  MZShopStateResets::resetAll();
  EXPECT_EQ(runs, 1);
  MZShopStateResets::resetAll();
  EXPECT_EQ(runs, 3);
}

}  // namespace
