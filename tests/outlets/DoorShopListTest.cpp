// The outlet list driven as a person would: tabs and swipes, refresh and load-more arithmetic with
// failures, the cache across a shop switch, the search with its own paging, the add road through
// the map page, and the rows.
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "outlets/MZAddDoorShopViewController.h"
#include "outlets/MZDoorShopCell.h"
#include "outlets/MZDoorShopService.h"
#include "outlets/MZDoorShopSetController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "tests/outlets/OutletsTestSupport.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "web/MZWebViewController.h"

namespace outletstest {
namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using S = MZDoorShopService;
constexpr const char* kMapPath = "/v2/mzvapp/teamphysical";

// Replies are scripted before open(), because opening already sends the first list request. The
// swipe, load-more and pull helpers settle after acting, so assertions see the finished state.
class DoorShopList : public OutletTest {
 protected:
  using ScriptedStub = mztest::ScriptedTransport::Stub;
  void SetUp() override {
    OutletTest::SetUp();
    MZWebViewController::registerScreens();
  }
  // Makes a new controller on each call and keeps it in `screen`, so the helpers act on the latest
  // one. The cache test opens twice to get a screen that holds no rows from before.
  std::shared_ptr<MZDoorShopSetController> open() {
    screen = MZOutletScreens::make<MZDoorShopSetController>();
    push(screen);
    return screen;
  }
  // Answers list requests again and again, while listOnce() serves a single one, in the order
  // registered. Returns the stub so that a test can swap its reply later.
  ScriptedStub& listAnswers(json reply) { return http->on("GET", gateway(S::kList.path)).json(std::move(reply)); }
  void listOnce(json reply) { http->on("GET", gateway(S::kList.path)).once().json(std::move(reply)); }
  // The parameters of every list request so far, without the token; then forgets them.
  std::vector<std::map<std::string, std::string>> asked() {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : sentTo(S::kList.path)) {
      auto p = r.parameters();
      p.erase("access_token");
      out.push_back(p);
    }
    // Forgetting lets the next call report only what was sent since; the search test calls asked()
    // just to drop the opening and tab requests.
    http->forgetRequests();
    return out;
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> names;
    const long count = screen->tableView->numberOfRows(0);
    for (long i = 0; i < count; ++i) names.push_back((*screen->itemArraySource->itemAtIndexPath({0, i}))->name);
    return names;
  }
  // Fires the table's recognizer for one direction. ASSERT_TRUE returns from the enclosing
  // function, so this has to be a void helper. The recognizer fires at the end tabs too; it is the
  // screen that must then do nothing.
  void swipe(bool left) {
    for (const auto& g : screen->tableView->gestureRecognizers()) {
      auto s = std::dynamic_pointer_cast<platform::SwipeGestureRecognizer>(g);
      if (s && (s->direction() == platform::SwipeGestureRecognizer::Direction::Left) == left) {
        ASSERT_TRUE(s->perform({100, 100}));
      }
    }
    settle();
  }
  void loadMore() {
    triggerInfiniteScrollingForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
    settle();
  }
  // Gives "-" when no type was sent, as for the first tab and for searches.
  static std::string sentType(const std::map<std::string, std::string>& p) {
    return p.count("type") ? p.at("type") : "-";
  }
  void refreshControlPull() {
    screen->refreshControl->userTriggered();
    settle();
  }
  std::shared_ptr<MZDoorShopSetController> screen;
};

// Seven actions (open, tap, five swipes) lead to five requests: usedStatus goes 0, 1, 2, stays 2,
// then 1, 0 and stays 0. A swipe past an end must neither change the status nor ask again.
TEST_F(DoorShopList, TabsAndSwipesAskTheirTypeAndStopAtTheEnds) {
  listAnswers(listReply(1, 2));
  open();
  EXPECT_EQ(screen->title(), "线下网点管理");
  ASSERT_TRUE(ui::tapButton("线下门店"));
  settle();
  swipe(true);
  swipe(true);  // past the last tab: nothing
  EXPECT_EQ(screen->usedStatus, 2);
  swipe(false);
  swipe(false);
  swipe(false);  // before the first tab: nothing
  std::vector<std::string> types;
  for (const auto& p : asked()) types.push_back(sentType(p));
  EXPECT_EQ(types, (std::vector<std::string>{"-", "store", "self_fetch", "store", "-"}));
  EXPECT_EQ(screen->usedStatus, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"网点1", "网点2"}));
}

// Three pages bring 20 + 20 + 5 = 45 rows. Page 4 is refused, so the page number goes back to 3
// and the next load-more asks for 4 again; that page is empty, so it goes back once more. The
// refresh then asks for page 1 with size 3 * 20 = 60, which covers every page shown.
TEST_F(DoorShopList, RefreshAsksEveryPageShownAndLoadMoreGoesBackOnFailureOrAnEmptyPage) {
  listOnce(listReply(1, 20));
  listOnce(listReply(21, 20));
  listOnce(listReply(41, 5));
  listOnce({{"error_response", {{"code", 50001}, {"msg", "网点服务繁忙"}}}});
  listOnce(listReply(46, 0));
  listOnce(listReply(1, 45));
  open();
  EXPECT_TRUE(screen->list->offersMore());
  loadMore();
  loadMore();
  EXPECT_EQ(rows().size(), 45u);
  // A short page of 5 rows does not end the paging; the empty page further down does.
  EXPECT_TRUE(screen->list->offersMore());
  loadMore();  // refused by the server
  EXPECT_EQ(toasts(), (std::vector<std::string>{"网点服务繁忙"}));
  loadMore();  // an empty page
  EXPECT_FALSE(screen->list->offersMore());
  refreshControlPull();
  EXPECT_EQ(rows().size(), 45u);
  EXPECT_TRUE(screen->list->offersMore());
  std::vector<std::string> pages;
  // Load-more sends no page_size, shown as "-"; opening and refreshing do send one.
  for (const auto& p : asked()) pages.push_back(p.at("page_no") + "/" + (p.count("page_size") ? p.at("page_size") : "-"));
  EXPECT_EQ(pages, (std::vector<std::string>{"1/20", "2/-", "3/-", "4/-", "4/-", "1/60"}));
}

TEST_F(DoorShopList, AnEmptyListShowsThePlaceholderAndAFailedRefreshKeepsTheRows) {
  listOnce(listReply(1, 0));
  // Takes over once the single empty reply is used up. The reference is kept because this reply is
  // turned into a failure below.
  auto& later = listAnswers(listReply(1, 3));
  open();
  EXPECT_NE(ui::findByText(screen->view(), MZDoorShopSetController::kEmptyTitle), nullptr);
  refreshControlPull();
  EXPECT_EQ(ui::findByText(screen->view(), MZDoorShopSetController::kEmptyTitle), nullptr);
  later.json({{"error_response", {{"code", 50001}, {"msg", "网点服务繁忙"}}}});
  refreshControlPull();
  EXPECT_EQ(rows().size(), 3u);
  // The control has to stop on a failure as well, or it would go on spinning above the kept rows.
  EXPECT_FALSE(screen->refreshControl->isRefreshing());
}

TEST_F(DoorShopList, TheCacheIsShownFirstForItsOwnShopOnlyAndLoadMoreNeverMixesShops) {
  listOnce(listReply(1, 20));
  listOnce(listReply(21, 2));
  // The third list request, sent by shop 8's screen, gets no answer until releaseHeld(), so rows
  // seen before that could only come from the cache.
  auto& hold = http->on("GET", gateway(S::kList.path)).hold();
  open();
  loadMore();
  auto cache = platform::UserDefaults::standard().object(MZDoorShopSetController::kCacheKey);
  EXPECT_EQ(cache["team_id"], 7);
  // Load-more extends the cache: 20 rows of page 1 plus 2 of page 2, the last at index 21.
  EXPECT_EQ(cache["list"].size(), 22u);
  EXPECT_EQ(cache["list"][21]["name"], "网点22");

  // Shop 8 is chosen: shop 7's cache is not shown, and its first further page is not appended to it.
  MZKeyChainController::putTeamWithName("shop8", 8, 1);
  nav->popViewController(false);
  open();
  EXPECT_TRUE(rows().empty());
  (void)hold;
  http->releaseHeld();
  settle();
}

TEST_F(DoorShopList, ALoadMoreAfterAShopSwitchWritesTheRowsOnScreenNotAnotherShopsCache) {
  // Shop 8 wrote the cache last.
  platform::UserDefaults::standard().set(MZDoorShopSetController::kCacheKey,
                                         {{"team_id", 8}, {"list", {outlet("80"), outlet("81")}}});
  listOnce(listReply(1, 20));
  listOnce(listReply(21, 1));
  // The first page's cache write is skipped as if another screen had written shop 8's list since.
  open();
  platform::UserDefaults::standard().set(MZDoorShopSetController::kCacheKey, {{"team_id", 8}, {"list", {outlet("80")}}});
  loadMore();
  auto cache = platform::UserDefaults::standard().object(MZDoorShopSetController::kCacheKey);
  // All rows on screen are written under shop 7, 20 + 1 = 21. Appending the new page to the stored
  // list would give 1 + 1 = 2 rows from two shops.
  EXPECT_EQ(cache["team_id"], 7);
  ASSERT_EQ(cache["list"].size(), 21u);
  EXPECT_EQ(cache["list"][0]["name"], "网点1");
  // A damaged cached row is left out when the screen shows the cache.
  cache["list"][0].erase("name");
  platform::UserDefaults::standard().set(MZDoorShopSetController::kCacheKey, cache);
  // The row without a name does not map to a model and is skipped, so 21 - 1 = 20 rows take the
  // place of those shown; one bad row does not cost the others.
  screen->loadCacheData();
  EXPECT_EQ(rows().size(), 20u);
}

TEST_F(DoorShopList, SearchAsksAllOutletsWithItsOwnPaging) {
  // Replies in order of use: opening, the store tab, search page 1, page 2 refused, page 2 again,
  // and a second search that finds nothing.
  listOnce(listReply(1, 2));
  listOnce(listReply(1, 2));
  listOnce(listReply(100, 20));
  listOnce({{"error_response", {{"code", 50001}, {"msg", "网点服务繁忙"}}}});
  listOnce(listReply(120, 3));
  listOnce(listReply(1, 0));
  open();
  ASSERT_TRUE(ui::tapButton("线下门店"));
  settle();
  asked();
  ASSERT_TRUE(ui::tap(*screen->searchBar->textField()));
  ASSERT_TRUE(ui::type(*screen->searchBar->textField(), "西湖"));
  settle();
  EXPECT_TRUE(asked().empty());  // typing alone sends nothing
  screen->searchBar->tapSearch();
  settle();
  auto results = screen->searchDisplay->searchResultsTableView();
  EXPECT_EQ(results->numberOfRows(0), 20);
  // A refused page must not count: both tries ask for page 2, and the results grow from 20 to 20 +
  // 3 = 23 only with the second.
  screen->tryLoadMoreSearchResult();
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"网点服务繁忙"}));
  screen->tryLoadMoreSearchResult();
  settle();
  EXPECT_EQ(results->numberOfRows(0), 23);
  std::vector<std::string> sent;
  // The store tab is selected, yet no type is sent, because a search is not limited to the tab's
  // type.
  for (const auto& p : asked()) sent.push_back(p.at("keyword") + " " + p.at("page_no") + " " + sentType(p));
  EXPECT_EQ(sent, (std::vector<std::string>{"西湖 1 -", "西湖 2 -", "西湖 2 -"}));
  // Nothing found.
  screen->searchBar->tapSearch();
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"没有任何结果"}));
  EXPECT_EQ(rows().size(), 2u);  // the list itself is untouched
}

TEST_F(DoorShopList, AddingShowsTheMapPageOverANewFormAndTheChosenPlaceFillsIt) {
  listAnswers(listReply(1, 2));
  http->on("GET", kMapPath).reply(200, "text/html; charset=utf-8", "<title>map</title><p>places</p>");
  open();
  // Back before a place came: both go.
  ASSERT_TRUE(ui::tapButton("添加"));
  settle();
  ASSERT_EQ(nav->viewControllers().size(), 4u);
  auto map = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(map);
  EXPECT_NE(map->url().find("/v2/mzvapp/teamphysical?type=create"), std::string::npos);
  // One tap on back takes off the map and the unfilled form beneath it, so the list is on top
  // again.
  ASSERT_TRUE(ui::tap(*map->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(top(), screen);
  // A place comes back: the map page goes and the form shows it.
  ASSERT_TRUE(ui::tapButton("添加"));
  settle();
  map = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(map && map->webview());
  mztest::runUntil([&] { return !map->webview()->isLoading(); });
  // Plays the link by which the map page hands over a place. Its values are percent-encoded UTF-8,
  // and the form has to show them decoded.
  map->webview()->receiveNavigation(
      "pelorajs://putData?datatype=store_address&address=%E5%A4%A9%E7%9B%AE%E5%B1%B1%E8%B7%AF176%E5%8F%B7&district=%E8%A5%BF%E6%B9%96%E5%8C%BA"
      "&city=%E6%9D%AD%E5%B7%9E%E5%B8%82&province=%E6%B5%99%E6%B1%9F%E7%9C%81&lat=30.27&lng=120.12&areacode=330106",
      platform::WebViewNavigationType::LinkClicked);
  settle();
  auto form = std::dynamic_pointer_cast<MZAddDoorShopViewController>(top());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->title(), "添加线下网点");
  EXPECT_EQ(form->doorShopLocationLB->text(), "天目山路176号");
  EXPECT_EQ(form->area, "西湖区");
  EXPECT_EQ(form->areacode, "330106");
  EXPECT_EQ(form->lat, "30.27");
  // Only the map page has left the stack, 4 - 1 = 3, and the form under it is now on top.
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(DoorShopList, CustomerServiceSeesNoAddButtonAndARowOpensTheFormForEditing) {
  // Replaces the level 1 stored by SetUp(), and has to do so before the screen opens.
  setLevel(0);
  listAnswers({{"response", {{"list", {outlet("1"), outlet("2", {{"is_store", false}, {"is_self_fetch", true}})}}}}});
  open();
  EXPECT_FALSE(screen->navigationItem().rightBarButtonItem());
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 1}));
  settle();
  auto form = std::dynamic_pointer_cast<MZAddDoorShopViewController>(top());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->type, MZAddDoorShopViewController::kEdit);
  // Compared with the data source's own entry, so the form must hold the record behind the tapped
  // row.
  EXPECT_EQ(form->doorShopModel, *screen->itemArraySource->itemAtIndexPath({0, 1}));
  EXPECT_EQ(form->areacode, "330106");
}

// storeLB is the first badge, not strictly the store one: it reads 自提 when the outlet offers only
// self-fetch. extractLB appears when both types apply. The name starts at 10 with no badge, 60
// with one and 105 with two, so a hidden badge leaves no gap.
TEST(DoorShopCell, BadgesFollowTheTypesAndMoveTheName) {
  struct Case {
    bool store, selfFetch;
    const char* first;
    const char* second;
    double nameLeft;
  };
  const std::vector<Case> cases = {
      {true, true, "门店", "自提", 105},
      {true, false, "门店", nullptr, 60},
      {false, true, "自提", nullptr, 60},
      {false, false, nullptr, nullptr, 10},
  };
  for (const auto& c : cases) {
    MZDoorShopCell cell(MZDoorShopCell::kIdentifier);
    auto shop = *MZDoorShopModel::fromDictionary(outlet("1", {{"is_store", c.store}, {"is_self_fetch", c.selfFetch}}));
    cell.setViewsByDoorShop(shop);
    EXPECT_EQ(cell.storeLB->isHidden(), c.first == nullptr);
    if (c.first) {
      EXPECT_EQ(cell.storeLB->text(), c.first);
    }
    EXPECT_EQ(cell.extractLB->isHidden(), c.second == nullptr);
    if (c.second) {
      EXPECT_EQ(cell.extractLB->text(), c.second);
    }
    EXPECT_EQ(cell.doorNameLabelLeftConstraint, c.nameLeft);
    EXPECT_EQ(cell.doorAddressLB->text(), "文三路1号");
  }
}

}  // namespace
}  // namespace outletstest

namespace outletstest {
namespace {

TEST_F(DoorShopList, TheSearchBarSlidesAwayPastThirtyPointsAndBack) {
  listAnswers(listReply(1, 20));
  open();
  struct Step {
    double offset;
    double top;
  };
  // The order matters. Above 30 the bar hides, below 30 it returns, and exactly 30 keeps the
  // present state: hidden after 31, shown after 29.
  const std::vector<Step> steps = {{31, -44}, {30, -44}, {29, 0}, {30, 0}, {200, -44}, {0, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.offset);
    screen->tableView->setContentOffset({0, step.offset});
    EXPECT_EQ(screen->searchBarTopConstraint, step.top);
    EXPECT_EQ(screen->searchBar->frame().origin.y, step.top);
    // The table moves with the bar: its top is 0 + 44 + 36 = 80 with the bar shown and -44 + 44 +
    // 36 = 36 with it hidden.
    EXPECT_EQ(screen->tableView->frame().origin.y, step.top + 44 + 36);
  }
}

}  // namespace
}  // namespace outletstest
