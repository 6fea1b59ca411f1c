/*
 * Checks how the manager behind the More tab fetches its menu and banners, remembers which rows
 * were opened, and falls back to a saved copy when the server fails. Helpers script one answer,
 * start the fetch and settle, after which the tests read the manager's fields. Saved data and read
 * marks live in UserDefaults under keys ending in the shop's id, 7 at first, so storing another
 * team switches to a separate set.
 */
#include "platform/foundation/UserDefaults.h"
#include "shell/more/MZMoreManager.h"
#include "tests/shell/more/MoreTestSupport.h"

namespace {

using nlohmann::json;
using moretest::gw;

const std::string kMenu = gw("xsm.shop.moremenu/1.0.0/get");
const std::string kExhibitions = gw("xsm.shop.exhibitions/1.0.0/get");

// Passing nullopt leaves created_time out of the row altogether, which is different from sending
// an empty time.
json row(const std::string& title, std::int64_t newSign, std::optional<std::string> created = "t1") {
  json r = {{"tool_icon", ""}, {"tool_title", title}, {"tool_value", "v"}, {"new_sign", newSign}, {"tool_type", "link:"},
            {"tool_parameter", "{}"}};
  if (created) r["created_time"] = *created;
  return r;
}
// Wraps the rows as a single group, so every row a test sends this way is in section 0.
json menuReply(std::vector<json> rows) { return {{"response", {{"moremenu", json::array({rows})}}}}; }

class MoreManagerTest : public moretest::MoreTest {
 protected:
  std::shared_ptr<MZMoreManager> manager = std::make_shared<MZMoreManager>();

  // One menu fetch answered with `reply` (or a server error when null).
  void fetchMenu(const json& reply) {
    // This transport lasts for one call, so the settle() below must deliver the answer before the
    // function returns.
    mztest::ScriptedHttp local;
    if (reply.is_null()) {
      local->on("POST", kMenu).json({{"error_response", {{"code", 50000}, {"msg", "忙"}}}});
    } else {
      local->on("POST", kMenu).json(reply);
    }
    // The counter is cleared and the block set again on every fetch, because a test may have put a
    // new manager in place since the last one.
    told = 0;
    manager->loadMoreMenuBlock = [this] { ++told; };
    manager->fetchHttpMoreMenuData();
    mztest::settle();
    EXPECT_EQ(told, 1) << "the screen hears of every answer";
  }
  // Sets no block and expects nothing itself; the caller checks the banner fields afterwards.
  void fetchExhibitions(const json& reply) {
    mztest::ScriptedHttp local;
    local->on("POST", kExhibitions).json(reply);
    manager->fetchHttpExhibitionData();
    mztest::settle();
  }
  std::int64_t sign(std::size_t r) const { return manager->moreMunu.at(0).at(r).new_sign; }
  int told = 0;
};

}  // namespace

// A new_sign of -1 is a dot and a positive one a number. Opening "店铺" in shop 7 stores its time,
// "t1", under kRead店铺Time7 and sets the sign to 0. A later fetch with "t1" matches the mark and
// stays 0; "t2" does not match, so the -1 comes through again.
TEST_F(MoreManagerTest, AnOpenedRowKeepsItsDotOffUntilTheServerSendsAnotherCreatedTime) {
  fetchMenu(menuReply({row("店铺", -1), row("订单", 5), row("无时间", -1, std::nullopt)}));
  ASSERT_EQ(manager->sectionAndRowNum, (std::vector<std::size_t>{3}));
  manager->hasReadMenuWithIndexPath({0, 0});
  manager->hasReadMenuWithIndexPath({0, 1});
  manager->hasReadMenuWithIndexPath({0, 2});
  manager->hasReadMenuWithIndexPath({3, 0});  // outside the menu: nothing
  EXPECT_EQ(sign(0), 0);
  EXPECT_EQ(sign(1), 5) << "opening a row does not clear its number";
  EXPECT_EQ(sign(2), 0);
  EXPECT_EQ(platform::UserDefaults::standard().string("kRead店铺Time7"), "t1");

  fetchMenu(menuReply({row("店铺", -1), row("订单", 5), row("无时间", -1, std::nullopt)}));
  EXPECT_EQ(sign(0), 0) << "same title, same time: still read";
  EXPECT_EQ(sign(2), -1) << "a row without a time shows its dot again";

  fetchMenu(menuReply({row("店铺", -1, "t2")}));
  EXPECT_EQ(sign(0), -1) << "a new time brings the dot back";

  // Read marks are the shop's own.
  MZKeyChainController::putTeamWithName("另一家", 8, 1);
  // Shop 8 has no mark of its own for this title, so the same row with the same "t1" keeps its
  // dot.
  fetchMenu(menuReply({row("店铺", -1)}));
  EXPECT_EQ(sign(0), -1);
}

TEST_F(MoreManagerTest, AFailedFetchShowsWhatWasSavedForTheShop) {
  fetchMenu(menuReply({row("店铺", 0), row("订单", 0)}));
  // Two groups are sent, the header with one picture and the footer empty.
  fetchExhibitions({{"response",
                     {{"exhibitions", json::array({json::array({{{"item_pic", "http://img/h.png"}, {"h5_url", "http://p"}}}),
                                                   json::array()})}}}});
  ASSERT_EQ(manager->headerExhibitionImageArr, (std::vector<std::string>{"http://img/h.png"}));
  EXPECT_TRUE(manager->saveToLocal());

  // A new manager holds nothing in memory, so whatever it shows after a failed fetch was read from
  // UserDefaults.
  auto later = std::make_shared<MZMoreManager>();
  manager = later;
  fetchMenu(nullptr);
  ASSERT_EQ(manager->moreMunu.size(), 1u);
  EXPECT_EQ(manager->moreMunu[0][1].tool_title, "订单");
  EXPECT_EQ(manager->sectionAndRowNum, (std::vector<std::size_t>{2}));
  fetchExhibitions({{"error_response", {{"code", 50000}, {"msg", "忙"}}}});
  EXPECT_EQ(manager->headerExhibitionImageArr, (std::vector<std::string>{"http://img/h.png"}));
  ASSERT_EQ(manager->headerExhibitionData.size(), 1u);
  EXPECT_EQ(manager->headerExhibitionData[0].h5Url, "http://p");

  // A shop never saved falls back to nothing.
  MZKeyChainController::putTeamWithName("另一家", 8, 1);
  // The manager still holds shop 7's menu at this point, and the failure has to clear it;
  // otherwise one shop would see another's rows.
  fetchMenu(nullptr);
  EXPECT_TRUE(manager->moreMunu.empty());
  EXPECT_TRUE(manager->sectionAndRowNum.empty());
}

// Damage is dropped at the smallest level possible. The first group holds a good row, a string and
// a row without tool_type, which leaves 1 row; the second entry is no group and reads as an empty
// one, keeping its section.
TEST_F(MoreManagerTest, ADamagedCacheReadsAsWhatCanBeReadBack) {
  auto& defaults = platform::UserDefaults::standard();
  // A row kept before every row had to name its action reads as no row.
  json withoutAction = row("旧", 0);
  withoutAction.erase("tool_type");
  defaults.set("moreMunu7", json::array({json::array({row("好", 0), "x", withoutAction}), "not a group"}));
  // These saved counts disagree with the rows on purpose: using 5 for a section that has 1 row
  // would send the table past the end of the group.
  defaults.set("sectionAndRowNum7", json::array({5, 5}));
  defaults.set("headerExhibitionData7", "garbage");
  fetchMenu(nullptr);
  ASSERT_EQ(manager->moreMunu.size(), 2u);
  EXPECT_EQ(manager->sectionAndRowNum, (std::vector<std::size_t>{1, 0})) << "counts follow the rows read back";
  manager->initScrollViewFromLocal();
  EXPECT_TRUE(manager->headerExhibitionData.empty());
}

// The first save clears the five older keys of the current shop, 7. Putting one of them back and
// saving again shows that the clearing is not repeated.
TEST_F(MoreManagerTest, OlderKeysAreRemovedOnceARun) {
  auto& defaults = platform::UserDefaults::standard();
  for (const char* key : {"kSETTINGEXHIBITIONISENABLE7", "kSETTINGMOREMENUCOUNT7", "kSETTINGEXHIBITIONIMAGEARR7",
                          "kSETTINGMOREMENUDATA7", "kSETTINGEXHIBITIONDATA7"}) {
    defaults.set(key, 1);
  }
  defaults.set("kSETTINGMOREMENUDATA8", 1);
  manager->saveToLocal();
  EXPECT_FALSE(defaults.contains("kSETTINGEXHIBITIONISENABLE7"));
  EXPECT_FALSE(defaults.contains("kSETTINGEXHIBITIONDATA7"));
  EXPECT_TRUE(defaults.contains("kSETTINGMOREMENUDATA8")) << "only the shop chosen at the time";
  defaults.set("kSETTINGMOREMENUCOUNT7", 1);
  manager->saveToLocal();
  EXPECT_TRUE(defaults.contains("kSETTINGMOREMENUCOUNT7")) << "once a run";
  EXPECT_TRUE(defaults.contains("moreMunu7"));
}

// The request is still pending when the last reference to the manager is dropped. If the request
// kept the manager alive, its block would run during settle(). The local flag hides the fixture's
// counter of the same name.
TEST_F(MoreManagerTest, AReplyAfterTheManagerIsGoneIsDropped) {
  http->on("POST", kMenu).json(menuReply({row("店铺", 0)}));
  bool told = false;
  manager->loadMoreMenuBlock = [&] { told = true; };
  manager->fetchHttpMoreMenuData();
  manager.reset();
  mztest::settle();
  EXPECT_FALSE(told);
}
