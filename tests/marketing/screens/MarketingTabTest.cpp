/*
 * Drives the marketing tab against canned gateway replies and checks what its grid shows, what a
 * tapped tool opens, what lands in UserDefaults and when the list is asked for again. The fixture
 * pushes one controller, and the tests look at its data source, its cells and the requests
 * recorded by http. Replies must be registered before open(), because opening the tab already
 * sends the first request. Leaving the tab stores its list and a failed request reads it back, so
 * the order of opening, tapping, leaving and fetching matters.
 */
#include <gtest/gtest.h>

#include "account/MZShopRights.h"
#include "account/MZShopSwitch.h"
#include "account/MZTeamModel.h"
#include "brochures/MZBrochuresViewConrtoller.h"
#include "finance/MZArrearsView.h"
#include "marketing/screens/MZMarketCollectionCell.h"
#include "marketing/screens/MZMarketCollectionController.h"
#include "marketing/screens/MZMarketCollectionService.h"
#include "marketing/screens/MZVoucherController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationNotifications.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"
#include "tests/support/ShopSwitchSupport.h"
#include "account/MZTokenLife.h"

namespace markettest {
namespace {

using platform::IndexPath;
const std::string kTools = gateway("xsm.shop.marketingtools/1.0.0/get");

json tool(const std::string& title, const std::string& type, int newSign = 0, const std::string& parameter = "{}") {
  return {{"tool_icon", ""}, {"tool_title", title}, {"tool_value", ""}, {"new_sign", newSign}, {"tool_type", type},
          {"tool_parameter", parameter}};
}

// The vector turns into a JSON array whatever its length, so toolsReply({}) is a reply with an
// empty list and not one without a list.
json toolsReply(std::vector<json> tools) { return {{"response", {{"marketingtools", tools}}}}; }

class MarketingTab : public MarketingScreensTest {
 protected:
  std::shared_ptr<MZMarketCollectionController> open() {
    tab = MZMarketCollectionController::create();
    mztest::settle();
    push(tab);
    return tab;
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& t : tab->dataSource().marketingtools) out.push_back(t.tool_title);
    return out;
  }
  std::shared_ptr<MZMarketCollectionCell> cell(long item) {
    return std::dynamic_pointer_cast<MZMarketCollectionCell>(tab->collectionView->cellForItem(IndexPath::forRow(item, 0)));
  }
  std::shared_ptr<MZMarketCollectionController> tab;
};

// The first two columns get a third of the width rounded down, the last one what remains: 320 / 3
// gives 106, and 320 - 2 * 106 leaves 108. Items 2 and 5 are both last in their row, as item % 3
// is 2; 375 and 414 divide evenly, so all columns are equal there.
TEST(MarketingGrid, CellsTakeAThirdAndTheLastColumnTheRest) {
  struct Case {
    double width;
    double side, last;
  };
  for (const auto& c : std::vector<Case>{{320, 106, 108}, {375, 125, 125}, {414, 138, 138}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(MZMarketCollectionController::sizeOfItem(c.width, 0).width, c.side);
    EXPECT_EQ(MZMarketCollectionController::sizeOfItem(c.width, 1).height, c.side);
    EXPECT_EQ(MZMarketCollectionController::sizeOfItem(c.width, 2).width, c.last);
    EXPECT_EQ(MZMarketCollectionController::sizeOfItem(c.width, 5).width, c.last);
  }
}

TEST_F(MarketingTab, ShowsTheToolsInRowsOfThreeWithSwappedCellPools) {
  std::vector<json> tools;
  for (int i = 0; i < 7; ++i) tools.push_back(tool("工具" + std::to_string(i), "link:", i == 1 ? 1 : 0));
  http->on("POST", kTools).json(toolsReply(tools));
  open();
  ASSERT_EQ(titles().size(), 7u);
  // Item 6 is the first of the third row (6 / 3 = 2, 6 % 3 = 0), so it sits at x 0 below two rows
  // of 106 points.
  const auto seventh = tab->collectionView->frameForItem(IndexPath::forRow(6, 0));
  EXPECT_EQ(seventh.x(), 0);
  EXPECT_EQ(seventh.y(), 2 * 106);
  EXPECT_EQ(tab->collectionView->frameForItem(IndexPath::forRow(2, 0)).width(), 108);
  // The identifiers run against their names: the cell at the end of a row uses the plain one, the
  // first cell the one ending in LastInRow.
  EXPECT_EQ(cell(2)->reuseIdentifier(), "marketcell");
  EXPECT_EQ(cell(0)->reuseIdentifier(), "marketcellLastInRow");
  EXPECT_EQ(cell(1)->title->text(), "工具1");
  EXPECT_FALSE(cell(1)->unreadBtn->isHidden());
  EXPECT_TRUE(cell(0)->unreadBtn->isHidden());
  EXPECT_EQ(tab->titleForTabbarNav(), "营销");
  const auto sent = sentTo("xsm.shop.marketingtools/1.0.0/get").at(0).parameters();
  EXPECT_EQ(sent.at("type"), "ios");
  EXPECT_TRUE(sent.count("version"));
}

TEST_F(MarketingTab, NativeToolsOpenTheirScreensAndTheRestGoToTheActionRunner) {
  http->on("POST", kTools)
      .json(toolsReply({tool("优惠券", "goto_native:PROMOCARD", 1), tool("画册", "goto_native:BROCHURE"),
                        tool("认证", "goto_native:CERTIFICATION_STORE"),
                        tool("提示", "alert:", 0,
                             R"({"title": "t", "message": "请在电脑上操作", "confirm": {"name": "知道了", "click": "back:"},
                                 "cancle": {"name": "", "click": "back:"}})")}));
  http->on("POST", gateway("mzv.ump.promocards.unstarted/1.0.0/get")).json(voucherPage("promocards", 1, 0));
  http->on("POST", gateway("xsm.account.authority/1.0.0/get")).json(permissions(false));
  http->on("POST", gateway("mzv.ump.brochures/1.0.0/get")).json({{"response", {{"brochures", nlohmann::json::array()}}}});
  open();
  ASSERT_TRUE(tab->collectionView->tapItem(IndexPath::forRow(0, 0)));
  settle();
  // The mark goes at once, and the voucher list opens in its managing form.
  EXPECT_EQ(tab->dataSource().marketingtools[0].new_sign, 0);
  auto list = std::dynamic_pointer_cast<MZVoucherController>(top());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->voucherViewType, 0);
  EXPECT_EQ(list->title(), "优惠券");
  mztest::ui::tapBack(*nav);
  settle();
  ASSERT_TRUE(tab->collectionView->tapItem(IndexPath::forRow(1, 0)));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZBrochuresViewConrtoller>(top()));
  mztest::ui::tapBack(*nav);
  settle();
  ASSERT_TRUE(tab->collectionView->tapItem(IndexPath::forRow(2, 0)));
  settle();
  EXPECT_EQ(top(), tab);  // the runner has nothing for it
  ASSERT_TRUE(tab->collectionView->tapItem(IndexPath::forRow(3, 0)));
  EXPECT_EQ(alertMessage(), "请在电脑上操作");
}

TEST_F(MarketingTab, TheStoredListServesOnlyWhenTheServerFails) {
  // once() uses up the good reply on open(); each later request gets the error, which is what
  // sends the tab to its stored list.
  http->on("POST", kTools).once().json(toolsReply({tool("优惠券", "link:", 1), tool("画册", "link:")}));
  http->on("POST", kTools).json({{"error_response", {{"code", 50000}, {"msg", "坏了"}}}});
  open();
  ASSERT_EQ(titles().size(), 2u);
  // The mark cleared on tap reaches the store when the tab goes.
  tab->didSelectItem(*tab->collectionView, IndexPath::forRow(0, 0));
  // The tab saves when another screen covers it. The key's last digit follows the shop: 7 for the
  // fixture's shop, 8 once the next test has switched.
  push(std::make_shared<platform::ViewController>());
  const auto stored = platform::UserDefaults::standard().object("kMARKETCOLLECTIONDATA7");
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["marketingtools"][0]["new_sign"], 0);

  tab->fetchNewData();
  mztest::settle();
  EXPECT_EQ(titles(), (std::vector<std::string>{"优惠券", "画册"}));
  EXPECT_EQ(tab->dataSource().marketingtools[0].new_sign, 0);

  // A damaged store gives an empty grid.
  platform::UserDefaults::standard().set("kMARKETCOLLECTIONDATA7", json{{"marketingtools", 3}});
  // marketingtools is a number here, so the stored value cannot be mapped, and the two titles
  // shown before must go too instead of staying on screen.
  tab->fetchNewData();
  mztest::settle();
  EXPECT_TRUE(titles().empty());
}

TEST_F(MarketingTab, AShopSwitchNeverShowsOrStoresTheOldShopsList) {
  http->on("POST", kTools).once().json(toolsReply({tool("旧店工具", "link:")}));
  http->on("POST", kTools).json({{"error_response", {{"code", 50000}, {"msg", "坏了"}}}});
  open();
  ASSERT_EQ(titles(), std::vector<std::string>{"旧店工具"});
  MZMarketCollectionController::followShopSwitch();
  // The new team is put before the followers are told, so that they already find shop 8 current.
  // followShopSwitch() comes before both, so the tab's follower is in place when the switch is
  // told.
  MZKeyChainController::putTeamWithName("new shop", 8, 1);
  MZShopSwitchTesting::tellFollowers();
  EXPECT_TRUE(titles().empty());
  // The tab goes after the switch: nothing lands under either shop's key.
  push(std::make_shared<platform::ViewController>());
  // Leaving normally saves the list. After a switch that would put the old shop's tools under the
  // new shop's key, so neither key may exist.
  EXPECT_FALSE(platform::UserDefaults::standard().contains("kMARKETCOLLECTIONDATA8"));
  EXPECT_FALSE(platform::UserDefaults::standard().contains("kMARKETCOLLECTIONDATA7"));
  mztest::ui::tapBack(*nav);
  settle();
  // The new shop's failed request shows the new shop's own store: nothing.
  tab->fetchNewData();
  mztest::settle();
  EXPECT_TRUE(titles().empty());
}

TEST_F(MarketingTab, ReloadsOnReturningToTheForegroundWithAValidShop) {
  http->on("POST", kTools).json(toolsReply({tool("优惠券", "goto_native:PROMOCARD")}));
  open();
  ASSERT_EQ(sentTo("xsm.shop.marketingtools/1.0.0/get").size(), 1u);
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification);
  mztest::settle();
  EXPECT_EQ(sentTo("xsm.shop.marketingtools/1.0.0/get").size(), 2u);
  // Once the token is rejected the shop no longer counts as valid, so the same notification sends
  // nothing and the count stays at 2.
  MZTokenLife::tokenRejected();
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification);
  mztest::settle();
  EXPECT_EQ(sentTo("xsm.shop.marketingtools/1.0.0/get").size(), 2u);
}

TEST_F(MarketingTab, TheArrearsOverlayCoversTheTabWhileTheBalanceIsShort) {
  http->on("POST", kTools).json(toolsReply({}));
  MZShopRights::shared().billingStarted();
  MZShopRights::shared().balanceChanged(false);
  // The overlay loads the platform's recharge page as it covers the tab.
  http->on("GET", "/v2/mzvapp/recharge/xsmBalanceRecharge")
      .reply(200, "text/html; charset=utf-8", "<title>余额充值</title>")
      .once();
  open();
  EXPECT_TRUE(MZArrearsView::shareInstance()->isShown());
  MZShopRights::shared().balanceChanged(true);
  push(std::make_shared<platform::ViewController>());
  mztest::ui::tapBack(*nav);
  settle();
  EXPECT_FALSE(MZArrearsView::shareInstance()->isShown());
}

TEST_F(MarketingTab, TheToolListIsAskedWithTheShortVersion) {
  // auto takes a copy, so the new version counts only once setMain() has put it back.
  auto info = platform::Bundle::main();
  info.shortVersion = "3.4.1";
  platform::Bundle::setMain(info);
  // The second tool has only a title; it is dropped, and the complete one beside it still comes
  // through.
  http->on("POST", kTools)
      .json(json{{"response",
                  {{"marketingtools",
                    {{{"tool_icon", "i"}, {"tool_title", "优惠券"}, {"tool_value", "v"}, {"new_sign", 1},
                      {"tool_type", "goto_native:PROMOCARD"}, {"tool_parameter", "{}"}},
                     {{"tool_title", "坏的"}}}}}}});
  // The optional tells a block that never ran from one that ran with a failure; got && *got
  // demands both a call and a value.
  std::optional<platform::Result<MZMarketCollectionModel>> got;
  MZMarketCollectionService::getMarketCollectionModelWithBlock({[&](auto r) { got = std::move(r); }, "tools"});
  mztest::settle();
  ASSERT_TRUE(got && *got);
  ASSERT_EQ((*got)->marketingtools.size(), 1u);
  EXPECT_EQ((*got)->marketingtools[0].new_sign, 1);
  auto sent = http->requests().at(0).parameters();
  // The token is taken out so that the rest can be compared as a whole map: any parameter beyond
  // type and version fails the test.
  sent.erase("access_token");
  EXPECT_EQ(sent, (std::map<std::string, std::string>{{"type", "ios"}, {"version", "3.4.1"}}));
  // A response without the marketingtools key is a failed result, so it cannot pass for a shop
  // with no tools.
  EXPECT_FALSE(MZMarketCollectionService::toolsFromReply(json{{"response", json::object()}}));
}

}  // namespace
}  // namespace markettest
