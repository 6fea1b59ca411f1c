/*
 * Checks who is told of a shop switch: one follower per folder, where following again replaces the
 * callback but keeps its place in the order.
 */
#include <gtest/gtest.h>

#include "account/MZShopSwitch.h"
#include "tests/support/ShopSwitchSupport.h"

namespace {

TEST(MZShopSwitch, EachFolderHearsItsLatestFollowerInTheOrderItFirstFollowed) {
  std::vector<std::string> heard;
  auto note = [&](const char* what) { return [&heard, what](const MZShopChoice& c) { heard.push_back(what + std::to_string(c.id)); }; };
  MZShopSwitch::follow("chat", note("chat-1:"));
  MZShopSwitch::follow("goods", note("goods:"));
  MZShopSwitch::follow("chat", note("chat-2:"));
  MZShopSwitch::follow("voucher", note("voucher:"));
  MZShopSwitch::unfollow("goods");
  // Each note appends the id it was handed, so 21 gives "chat-2:21".
  MZShopSwitchTesting::tellFollowers({21, "店铺21"});
  EXPECT_EQ(heard, (std::vector<std::string>{"chat-2:21", "voucher:21"}));
  EXPECT_EQ(MZShopSwitch::followers(), (std::vector<std::string>{"chat", "voucher"}));
}

TEST(MZShopSwitch, AFollowerMayFollowAgainWhileTheSwitchIsTold) {
  int heard = 0;
  MZShopSwitch::follow("self", [&](const MZShopChoice&) {
    ++heard;
    MZShopSwitch::follow("other", [&](const MZShopChoice&) { ++heard; });
  });
  // A follower added while the switch is told is not called in that round: the count is 1 after
  // the first and 1 + 2 = 3 after the second.
  MZShopSwitchTesting::tellFollowers();
  EXPECT_EQ(heard, 1);
  MZShopSwitchTesting::tellFollowers();
  EXPECT_EQ(heard, 3);
}

}  // namespace
