/*
 * Checks how an admin's level code turns into permissions, and how the shared shop rights are
 * refreshed from the server. A level code is translated into a type and a name, and the stored
 * level then decides which functions are allowed. MZShopRights::shared() keeps its state between
 * calls, so the tests set a known level or load good flags before they try a failing reply. The
 * two refreshes fail differently: a failed level refresh withdraws the right to edit staff, while
 * a failed flag refresh keeps the old flags and shows a toast.
 */
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "account/MZShopRights.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;

// Codes and types are numbered differently: code 0 is type 1 and code 1 is type 2. Other codes,
// such as 2, 5 and -1, fall back to type 0, the one with the fewest rights, so an unknown code
// grants nothing extra. An unmatched empty name gives type 0 too.
TEST(MZPermissionList, LevelCodesAndTypes) {
  struct Case {
    std::int64_t code;
    std::int64_t type;
    const char* name;
  };
  for (const auto& c :
       std::vector<Case>{{0, 1, "普通管理员"}, {1, 2, "高级管理员"}, {2, 0, "客服"}, {5, 0, "客服"}, {-1, 0, "客服"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(MZPermissionList::fetchTypeWithIndex(c.code), c.type);
    EXPECT_EQ(MZPermissionList::fetchNameWithIndex(c.code), c.name);
    EXPECT_EQ(MZPermissionList::fetchTypeWithName(c.name), c.type);
  }
  EXPECT_EQ(MZPermissionList::fetchTypeWithName(""), 0);
}

TEST_F(AccountTest, TheStoredLevelDecidesPermissions) {
  // Checked before a level is stored: without one, even the function open to ordinary admins is
  // refused.
  EXPECT_FALSE(MZPermissionList::hasPermissionWithFunc(1));
  struct Case {
    std::int64_t code;
    bool func1, func2;
  };
  // A higher code does not mean more rights: code 1 allows both functions, code 0 just the first,
  // and code 2 neither.
  for (const auto& c : std::vector<Case>{{0, true, false}, {1, true, true}, {2, false, false}}) {
    SCOPED_TRACE(c.code);
    mztest::storeLevel(c.code);
    EXPECT_EQ(MZPermissionList::hasPermissionWithFunc(1), c.func1);
    EXPECT_EQ(MZPermissionList::hasPermissionWithFunc(2), c.func2);
  }
}

const char* kAdminPath = "/gw/oauthentry/mzv.shop.admin/1.0.0/get";

// A complete record for account 42, the id that signIn() stores, with the level left to the
// caller.
json adminRecord(json level) {
  return {
      {"avatar", "a"}, {"account", "13800000000"}, {"account_id", 42}, {"level", std::move(level)}, {"nick_name", "n"},
      {"qq", ""},      {"created", "c"},           {"creater", "x"}};
}

// Refreshes the signed-in admin's own level, looked up by the stored id.
TEST_F(AccountTest, OwnLevelRefresh) {
  struct Case {
    const char* name;
    json reply;
    bool failed;
    std::optional<std::string> message;
    bool canEdit;
    std::int64_t storedType;
  };
  const std::vector<Case> cases = {
      {"senior", {{"response", {{"admin", adminRecord(1)}}}}, false, std::nullopt, true, 2},
      {"ordinary", {{"response", {{"admin", adminRecord(0)}}}}, false, std::nullopt, false, 1},
      // A failure takes the right to edit the staff away and leaves the level the last record gave.
      {"server refusal", {{"error_response", {{"code", 500}, {"msg", "无权限"}}}}, true, "无权限", false, 2},
      {"record without level", {{"response", {{"admin", {{"account", "a"}}}}}}, true, "服务器请求错误", false, 2},
  };
  signIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kAdminPath).json(c.reply);
    // Every case starts from level type 2 with its record read. The failing cases can then show
    // that type 2 survives while the right to edit is lost, and the ordinary one that a good
    // record lowers it to 1.
    MZShopRights::shared().adminRecordRead(1);  // a senior's record read before
    // Starts as the opposite of the expected value, so a completion that never runs is noticed.
    bool failed = !c.failed;
    std::optional<std::string> message;
    MZShopRights::shared().updateAdminPermissionWithBlock({[&](const platform::Result<void>& updated) {
                                                             failed = !updated;
                                                             // The server's own text is passed on for a refusal,
                                                             // but a record that cannot be mapped gives the
                                                             // general message.
                                                             if (!updated) message = updated.error().message;
                                                           },
                                                           "permission"});
    mztest::settle();
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(MZShopRights::shared().canEditAdmin(), c.canEdit);
    EXPECT_EQ(MZShopRights::shared().level(), c.storedType);
    EXPECT_EQ(scripted->requests().at(0).parameters().at("account_id"), "42");
  }
}

TEST_F(AccountTest, ShopFlagsRefreshKeepsOldFlagsOnAFailureAndSaysSo) {
  std::vector<std::string> toasts;
  MZServiceEnvironment::setToast([&](const std::string& t) { toasts.push_back(t); });
  // The flags mix numbers, booleans and text on purpose, since all of them must map: 1 and "true"
  // are read as true, 0 as false.
  const json flags = {
      {"wish_permission", 0},      {"membercard_permission", 1},          {"tag_permission", "true"},
      {"point_permission", false}, {"is_promocard_weixin_cansync", true}, {"is_support_sellingcard", true}};
  const char* path = "/gw/oauthentry/xsm.account.authority/1.0.0/get";
  {
    // This transport lives just for the first, good refresh, which loads the flags that the
    // failing replies below must not disturb.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", path).json({{"response", flags}});
    MZShopRights::shared().updatePermission();
    mztest::settle();
  }
  ASSERT_TRUE(MZShopRights::shared().permission());
  EXPECT_TRUE(MZShopRights::shared().permission()->membercard_permission);
  EXPECT_TRUE(MZShopRights::shared().permission()->tag_permission);
  EXPECT_FALSE(MZShopRights::shared().permission()->wish_permission);

  // A single missing flag makes the whole reply unusable; the flags that did arrive are not merged
  // into the old ones.
  json missing = flags;
  missing.erase("is_support_sellingcard");
  struct Case {
    const char* name;
    json reply;
    const char* toast;
  };
  for (const auto& c : std::vector<Case>{
           {"flag missing", {{"response", missing}}, "服务器请求错误"},
           {"server refusal", {{"error_response", {{"code", 1}, {"msg", "店铺不存在"}}}}, "店铺不存在"}}) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    mztest::ScriptedHttp scripted;
    scripted->on("POST", path).json(c.reply);
    MZShopRights::shared().updatePermission();
    mztest::settle();
    ASSERT_TRUE(MZShopRights::shared().permission());
    // This is the flag missing from the first failing reply, so its old value of true shows that
    // the earlier flags were kept.
    EXPECT_TRUE(MZShopRights::shared().permission()->is_support_sellingcard);
    // Compares the full list, so a second toast for the same failure would fail the test as well.
    EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
  }
}

}  // namespace
