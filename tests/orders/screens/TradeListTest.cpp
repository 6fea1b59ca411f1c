/*
 * Drives the order list screen through scripted gateway replies and checks both what it shows and
 * what it asked for. Opening the screen requests the categories, then the first trade page of the
 * chosen category and state; paging, swipes, state taps, searches and returning to the screen each
 * send further trade requests. One-shot replies are used up in the order they were queued, so a
 * test queues them before the step that asks. Settling after a step lets the replies arrive, and
 * sent(kTrades) then gives the parameters of each request in order.
 */
#include <gtest/gtest.h>

#include <set>

#include "orders/MZOrderCommentViewController.h"
#include "orders/screens/MZOrderViewController.h"
#include "orders/screens/MZTradeCells.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/SearchDisplayController.h"
#include "ui/MZProgressHUD.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "tests/orders/screens/TradeScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::gateway;
using Direction = platform::SwipeGestureRecognizer::Direction;

constexpr const char* kTrades = "mzv.trades.sold/1.0.0/get";
constexpr const char* kCategories = "mzv.tradecategories/1.0.0/get";

json state(const std::string& code, const std::string& name) { return {{"code", code}, {"name", name}}; }

// "所有订单类型" folds its states beyond the third into the menu; "维权订单" has three.
json categories() {
  return {{"response",
           {{"categories",
             {{{"code", "all"},
               {"name", "所有订单类型"},
               {"status",
                {state("s0", "全部"), state("s1", "待付款"), state("s2", "待发货"), state("s3", "已发货"),
                 state("s4", "已完成"), state("s5", "已关闭")}}},
              {{"code", "right"},
               {"name", "维权订单"},
               {"status", {state("r0", "处理中"), state("r1", "已处理"), state("r2", "已拒绝")}}}}}}}};
}

// Has no goods, so its section is just head, totals and buttons at rows 0 to 2.
json tradeNumbered(int n) { return orderstest::tradeWith("T" + std::to_string(n), json::array()); }

// Trades first .. first + count - 1.
json page(int first, int count, bool hasNext) {
  json trades = json::array();
  for (int i = 0; i < count; ++i) trades.push_back(tradeNumbered(first + i));
  return {{"response", {{"has_next", hasNext}, {"trades", trades}}}};
}

class TradeListTest : public orderstest::TradeScreenTest {
 protected:
  // Without an argument the screen is made by name through the registry, as the app's navigation
  // would get it. The function returns void because gtest's ASSERT macros can only be used in such
  // functions.
  void open(std::shared_ptr<MZOrderViewController> made = nullptr) {
    if (!made) {
      auto instantiated = platform::ScreenRegistry::shared().instantiate("Order", "orderlist");
      ASSERT_TRUE(instantiated);
      made = std::dynamic_pointer_cast<MZOrderViewController>(*instantiated);
      ASSERT_TRUE(made);
    }
    screen = made;
    nav->pushViewController(screen, true);
    settle();
  }
  // Answers a single request. Calls queue up, so their order in a test is the order of the pages
  // the screen receives.
  void trades(const json& reply) { http->on("POST", gateway(kTrades)).once().json(reply); }
  void categoriesAnswer(const json& reply) { http->on("POST", gateway(kCategories)).once().json(reply); }
  // Pulls the bottom trigger even when paging is off; a test can therefore call it once too often
  // to prove that nothing is sent.
  void loadMore() {
    triggerInfiniteScrollingForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
    settle();
  }
  bool moreEnabled() const {
    return infiniteScrollingViewForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom)->enabled();
  }
  // Leaves for a pushed screen and comes back.
  void comeBack() {
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
    settle();
    nav->popViewController(false);
    settle();
  }
  // Performs the recogniser attached to the table for that direction, and fails the test if there
  // is none, so a missing recogniser can't pass as a swipe that did nothing.
  void swipe(Direction direction) {
    for (const auto& g : screen->tableView->gestureRecognizers()) {
      auto s = std::dynamic_pointer_cast<platform::SwipeGestureRecognizer>(g);
      if (s && s->direction() == direction) {
        s->perform({100, 100});
        settle();
        return;
      }
    }
    ADD_FAILURE() << "no swipe recogniser";
  }
  // Slots 0 to 2 are the first three states; slot 3 is the label for the further ones.
  void tapState(std::size_t slot) {
    auto label = screen->orderStateBar->statesLBArray[slot];
    ASSERT_TRUE(ui::tapView(*label));
    settle();
  }
  std::string titleShown() const { return screen->customTitleButton->titleForState(platform::kStateNormal).value_or(""); }
  std::string shownState() const { return screen->orderStateBar->getCurrentState()->name; }
  std::vector<std::string> tids(const std::vector<std::shared_ptr<MZOrderModel>>& list) const {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t->tid);
    return out;
  }
  std::vector<std::string> tids() const { return tids(screen->orderlistArray); }
  std::shared_ptr<MZOrderViewController> screen;
};

TEST_F(TradeListTest, TheServersCategoriesChooseTheFirstAndItsFirstStateAndPageWhileThereIsMore) {
  categoriesAnswer(categories());
  trades(page(1, 8, true));
  trades(page(9, 8, true));
  trades(page(17, 3, false));
  open();
  EXPECT_EQ(screen->title(), "订单");
  EXPECT_EQ(titleShown(), "所有订单类型");
  EXPECT_FALSE(screen->statusHostView->isHidden());
  EXPECT_EQ(shownState(), "全部");
  EXPECT_EQ(screen->orderStateBar->statesLBArray[3]->text(), "更多状态");
  EXPECT_EQ(tids().size(), 8u);
  EXPECT_TRUE(moreEnabled());
  // 8 + 8 + 3 = 19 trades. The third page says has_next is false, which turns paging off, so the
  // extra loadMore below leaves the count of requests at 3.
  loadMore();
  loadMore();
  EXPECT_EQ(tids().size(), 19u);
  EXPECT_FALSE(moreEnabled());
  loadMore();  // nothing more is asked
  const auto asked = sent(kTrades);
  ASSERT_EQ(asked.size(), 3u);
  // The page number starts at 1 and grows by one for each request, while category, state and page
  // size stay the same.
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(asked[i].at("type"), "all");
    EXPECT_EQ(asked[i].at("status"), "s0");
    EXPECT_EQ(asked[i].at("page_size"), "8");
    EXPECT_EQ(asked[i].at("use_has_next"), "1");
    EXPECT_EQ(asked[i].at("page_no"), std::to_string(i + 1));
  }
}

// The names given at creation are used once, by the server's categories.
TEST_F(TradeListTest, NamedCategoryAndStateAreChosenWhenTheCategoriesArrive) {
  // A missing state means the category's first one, so "维权订单" alone sends r0. "已关闭" is the sixth
  // state and shows that a default may also be one from the menu.
  struct Case {
    std::string category;
    std::optional<std::string> state;
    std::string type, status;  // sent; empty: nothing loads
  };
  const std::vector<Case> cases = {
      {"维权订单", std::nullopt, "right", "r0"},
      {"所有订单类型", "待发货", "all", "s2"},
      {"所有订单类型", "已关闭", "all", "s5"},
      {"没有的类型", std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    // Each case has a script of its own, so requests() holds this case's requests only: the
    // categories first, then the trades.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(kCategories)).once().json(categories());
    if (!c.type.empty()) scripted->on("POST", gateway(kTrades)).once().json(page(1, 2, false));
    open(MZOrderViewController::initWithDefautCategory(c.category, c.state));
    const auto requests = scripted->requests();
    // An unknown name does not fall back to the first category: no category is chosen and no
    // trades are asked for.
    if (c.type.empty()) {
      EXPECT_EQ(requests.size(), 1u);
      EXPECT_FALSE(screen->currentCategory);
    } else {
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_EQ(requests[1].parameters().at("type"), c.type);
      EXPECT_EQ(requests[1].parameters().at("status"), c.status);
      EXPECT_EQ(titleShown(), c.category);
      if (c.state) {
        EXPECT_EQ(shownState(), *c.state);
      }
    }
    // The name is used up even when it matched nothing, so a later answer with categories can't
    // apply it again.
    EXPECT_FALSE(screen->defaultCategory);
    nav->popToRootViewController(false);
    settle();
  }
}

// The stored categories stand in when the server fails, and a stored answer that comes after the
// server's never replaces it.
TEST_F(TradeListTest, StoredCategoriesStandInForAFailedServerAndNeverOverrideIt) {
  // This first visit succeeds only to fill the store that the second visit falls back on.
  categoriesAnswer(categories());
  trades(page(1, 1, false));
  open();
  nav->popToRootViewController(false);
  settle();

  http->on("POST", gateway(kCategories)).once().fail(-1001, "timed out");
  trades(page(1, 1, false));
  // Reading the toasts also clears them, so the check below sees only those of the failed request.
  toasts();
  open();
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  ASSERT_EQ(screen->categoryArray.size(), 2u);
  EXPECT_EQ(titleShown(), "所有订单类型");
  EXPECT_EQ(tids(), std::vector<std::string>{"T1"});

  // The categories are already in place here, so this answer with a single category must leave
  // both entries and the current choice alone.
  auto late = platform::fromJsonArray<MZOrderCategory>(json::array({{{"code", "old"}, {"name", "旧"}, {"status", json::array()}}}));
  ASSERT_TRUE(late);
  screen->takeStoredCategories(*late);
  EXPECT_EQ(screen->categoryArray.size(), 2u);
  EXPECT_EQ(screen->currentCategory->code, "all");
}

TEST_F(TradeListTest, TheTitleOpensTheChooserOnlyForTwoNamesAndChoosingLoadsThatCategory) {
  categoriesAnswer(categories());
  trades(page(1, 8, true));
  // Answers the load that follows the choice of the second category; T30 and T31 can't be mistaken
  // for the first category's T1 to T8.
  trades(page(30, 2, false));
  open();
  ASSERT_TRUE(ui::tap(*screen->customTitleButton));
  settle();
  ASSERT_TRUE(screen->categoryController);
  EXPECT_EQ(screen->categoryController->selectedCategory(), "所有订单类型");
  EXPECT_EQ(screen->categoryController->categoryTableView()->frame().height(), 96);
  ASSERT_TRUE(ui::selectRow(*screen->categoryController->categoryTableView(), {0, 1}));
  settle();
  EXPECT_FALSE(screen->categoryController);
  EXPECT_EQ(titleShown(), "维权订单");
  EXPECT_EQ(screen->orderStateBar->statesLBArray[2]->text(), "已拒绝");
  // "维权订单" has exactly three states, so nothing is left for a menu and the fourth label is hidden.
  EXPECT_TRUE(screen->orderStateBar->statesLBArray[3]->isHidden());
  EXPECT_EQ(tids(), (std::vector<std::string>{"T30", "T31"}));
  EXPECT_EQ(sent(kTrades).back().at("type"), "right");

  // One distinct name: the title does nothing.
  screen->categoryArray.resize(1);
  ASSERT_TRUE(ui::tap(*screen->customTitleButton));
  EXPECT_FALSE(screen->categoryController);
}

// Swipes move among the first three states only; a state from the menu stops them.
TEST_F(TradeListTest, SwipesMoveAmongTheFirstThreeStatesAndTheMenuReachesTheRest) {
  // Answers every trade request with the same page, so the rows can't tell whether a swipe loaded
  // anything; the number of requests does.
  http->on("POST", gateway(kTrades)).json(page(1, 1, false));
  categoriesAnswer(categories());
  open();
  struct Step {
    Direction direction;
    std::string shown;
    std::size_t asked;  // trade requests so far
  };
  // Left goes to the next state and Right to the one before. A swipe past either end leaves both
  // the state and the count unchanged: the second Left from "待发货" stays at 3 requests.
  const std::vector<Step> steps = {
      {Direction::Right, "全部", 1},  // the first state has nothing to its left
      {Direction::Left, "待付款", 2},  {Direction::Left, "待发货", 3},
      {Direction::Left, "待发货", 3},  // the third is the last one swiped to
      {Direction::Right, "待付款", 4},
  };
  for (const auto& s : steps) {
    swipe(s.direction);
    EXPECT_EQ(shownState(), s.shown);
    EXPECT_EQ(sent(kTrades).size(), s.asked);
  }
  EXPECT_EQ(sent(kTrades).back().at("status"), "s1");

  ASSERT_TRUE(ui::tap(*screen->orderStateBar->moreButton));
  ASSERT_TRUE(screen->menuPopover);
  // Six states less the three in the bar leave three items: "已发货", "已完成" and "已关闭".
  EXPECT_EQ(screen->menuPopover->frame().height(), 3 * 45);
  EXPECT_TRUE(ui::findByText(screen->menuPopover, "已发货"));
  ASSERT_TRUE(ui::tapButton("已完成", screen->menuPopover));
  settle();
  EXPECT_FALSE(screen->menuPopover);
  EXPECT_EQ(shownState(), "已完成");
  EXPECT_EQ(screen->orderStateBar->statesLBArray[3]->text(), "已完成");
  EXPECT_EQ(sent(kTrades).back().at("status"), "s4");
  // "已完成" lies outside the swiped range, so both directions do nothing. The 5 requests are one for
  // opening, three for the swipes that moved and one for the menu.
  swipe(Direction::Left);
  swipe(Direction::Right);
  EXPECT_EQ(shownState(), "已完成");
  EXPECT_EQ(sent(kTrades).size(), 5u);

  tapState(0);
  EXPECT_EQ(shownState(), "全部");
  // Back among the first three states, the fourth label loses the menu state's name and swipes
  // work again: the tap is request 6 and the swipe request 7.
  EXPECT_EQ(screen->orderStateBar->statesLBArray[3]->text(), "更多状态");
  swipe(Direction::Left);
  EXPECT_EQ(shownState(), "待付款");
  EXPECT_EQ(sent(kTrades).size(), 7u);
}

// While the states' menu shows, its cover takes every touch beside it: a finger on the state bar or
// a row meets the cover, and a tap there closes the menu with the state and the list unchanged.
TEST_F(TradeListTest, TheStatesMenuTakesEveryOtherTouchAndATapOutsideClosesIt) {
  categoriesAnswer(categories());
  trades(page(1, 8, false));
  // The second page answers tapState(1). Nothing is queued for the taps after it, as they must not
  // load.
  trades(page(1, 8, false));
  open();
  tapState(1);
  const auto asked = sent(kTrades).size();
  ASSERT_TRUE(ui::tap(*screen->orderStateBar->moreButton));
  ASSERT_TRUE(screen->menuPopover && screen->menuPopover->isShown());
  auto host = nav->view();
  for (const std::shared_ptr<platform::View>& under :
       {std::shared_ptr<platform::View>(screen->orderStateBar->statesLBArray[2]), std::shared_ptr<platform::View>(screen->tableView)}) {
    const auto b = under->bounds();
    // The middle of each covered view, in the host's coordinates, is where a finger would land;
    // hitTest then tells which view would receive the touch.
    const auto at = under->convertPoint({b.midX(), b.midY()}, host.get());
    EXPECT_EQ(host->hitTest(at), screen->menuPopover->cover());
  }
  const auto item = screen->menuPopover->itemButtons()[1];
  // The hit may be a view inside the item's button, so the loop climbs the superviews until it
  // meets the button or runs out.
  auto hit = host->hitTest(screen->menuPopover->convertPoint({item->frame().midX(), item->frame().midY()}, host.get()));
  while (hit && hit != item) hit = hit->superview();
  EXPECT_EQ(hit, item) << "the menu's own items take their touches";
  ASSERT_TRUE(ui::tap(*screen->menuPopover->cover()));
  settle();
  // The screen may either drop the menu or keep it hidden; both count as closed.
  EXPECT_FALSE(screen->menuPopover && screen->menuPopover->isShown());
  EXPECT_FALSE(screen->menuPopover && screen->menuPopover->cover()->superview());
  EXPECT_EQ(shownState(), "待付款");
  // A touch that reached the state bar's third label would have changed the state and sent another
  // request.
  EXPECT_EQ(sent(kTrades).size(), asked);
}

// The stored first page of a state shows while its server page is on the way, then gives way to it.
TEST_F(TradeListTest, TheStoredFirstPageShowsUntilTheServersPage) {
  categoriesAnswer(categories());
  // The first visit stores T1 to T3 together with the word that more follow.
  trades(page(1, 3, true));
  open();
  nav->popToRootViewController(false);
  settle();

  categoriesAnswer(categories());
  // The held reply keeps the second visit waiting for its server page, which leaves time to look
  // at the stored one.
  http->on("POST", gateway(kTrades)).once().json(page(7, 2, false)).hold();
  open();
  const auto stored = tids();
  // Compared as sets, because the order in which stored trades come back is not part of this
  // check.
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), (std::set<std::string>{"T1", "T2", "T3"}));
  EXPECT_TRUE(moreEnabled());
  http->releaseHeld();
  settle();
  // The server's page replaces the stored rows instead of being added to them, and its has_next of
  // false turns paging off.
  EXPECT_EQ(tids(), (std::vector<std::string>{"T7", "T8"}));
  EXPECT_FALSE(moreEnabled());
}

// A page asked for a state no longer shown is dropped when it comes.
TEST_F(TradeListTest, APageOfTheStateLeftBehindIsDropped) {
  categoriesAnswer(categories());
  trades(page(1, 8, true));
  // Queued in the order of asking: page 1 of "全部", its held page 2, then page 1 of "待付款".
  http->on("POST", gateway(kTrades)).once().json(page(9, 8, true)).hold();
  trades(page(50, 3, false));
  open();
  // Triggered directly and not settled, so the request for page 2 is still open when the state
  // changes.
  triggerInfiniteScrollingForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
  tapState(1);
  http->releaseHeld();
  settle();
  // Were the late page accepted, the list would hold 3 + 8 = 11 trades and its has_next of true
  // would turn paging on again.
  EXPECT_EQ(tids(), (std::vector<std::string>{"T50", "T51", "T52"}));
  EXPECT_EQ(sent(kTrades).back().at("status"), "s1");
  EXPECT_FALSE(moreEnabled());
}

// Coming back asks page 1 again in whole pages covering the trades shown, and load more continues
// after them; a trade listed already is not added again.
TEST_F(TradeListTest, ComingBackRefreshesWholePagesAndContinuesAfterThem) {
  // The refresh size is the number shown, rounded up to a multiple of 8 and held to 80. The next
  // page is that size divided by 8, plus 1: 20 shown ask for 24 and go on with page 4, while 100
  // would need 104, ask for 80 and go on with page 11.
  struct Case {
    const char* name;
    int shown;  // trades listed before leaving, 8 a page
    std::string refreshSize;
    int refreshed;  // trades the refresh answers
    std::string nextPage;
    json next;
    std::size_t listed;
  };
  const std::vector<Case> cases = {
      {"five shown", 5, "8", 8, "2", page(9, 8, false), 16},
      {"twenty shown", 20, "24", 24, "4", page(22, 8, false), 29},  // T22 to T24 came again: not repeated
      {"twenty-four shown", 24, "24", 24, "4", page(25, 2, false), 26},
      {"a hundred shown", 100, "80", 80, "11", page(81, 8, false), 88},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(kCategories)).once().json(categories());
    int pages = 0;
    // Splits the trades into pages of 8 with a shorter last one: 20 become 8, 8 and 4, so pages
    // ends at 3. Each says more follow, which keeps loadMore working even after a short page.
    for (int first = 1; first <= c.shown; first += 8, ++pages) {
      scripted->on("POST", gateway(kTrades)).once().json(page(first, std::min(8, c.shown - first + 1), true));
    }
    scripted->on("POST", gateway(kTrades)).once().json(page(1, c.refreshed, true));
    scripted->on("POST", gateway(kTrades)).once().json(c.next);
    open();
    // Opening has already loaded the first page, hence the start at 1.
    for (int i = 1; i < pages; ++i) loadMore();
    ASSERT_EQ(screen->orderlistArray.size(), static_cast<std::size_t>(c.shown));
    comeBack();
    // The refresh replaces the list, so it may grow, as from 5 to 8, or shrink, as from 100 to 80.
    EXPECT_EQ(screen->orderlistArray.size(), static_cast<std::size_t>(c.refreshed));
    loadMore();
    std::vector<std::map<std::string, std::string>> asked;
    for (const auto& r : scripted->requests()) {
      // Leaves out the categories request. What remains is the pages before leaving, the refresh
      // at index pages, and the last load more, which makes pages + 2.
      if (r.url.find(kTrades) != std::string::npos) asked.push_back(r.parameters());
    }
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(pages) + 2);
    EXPECT_EQ(asked[pages].at("page_size"), c.refreshSize);
    EXPECT_EQ(asked[pages].at("page_no"), "1");
    EXPECT_EQ(asked.back().at("page_no"), c.nextPage);
    EXPECT_EQ(asked.back().at("page_size"), "8");
    const auto shown = tids();
    EXPECT_EQ(shown.size(), c.listed);
    // A set drops repeats, so equal sizes mean that no trade is listed twice. With twenty shown,
    // 24 refreshed and 8 more, of which 3 came again, make 29.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size());
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(TradeListTest, AFailedReturnKeepsTheListAndItsPaging) {
  categoriesAnswer(categories());
  trades(page(1, 8, true));
  // Answers the refresh on return. The gateway's own message is shown, unlike the general text for
  // a failed connection.
  http->on("POST", gateway(kTrades)).once().json(orderstest::gatewayError(50000, "稍后再试"));
  trades(page(9, 1, false));
  open();
  toasts();
  comeBack();
  EXPECT_EQ(toasts(), std::vector<std::string>{"稍后再试"});
  EXPECT_EQ(tids().size(), 8u);
  loadMore();
  // The failed refresh did not move the paging: one page is still counted as loaded, so the next
  // is 2 and brings T9.
  EXPECT_EQ(sent(kTrades).back().at("page_no"), "2");
  EXPECT_EQ(tids().size(), 9u);
}

// A page with a trade that does not map is an error: the rows and the paging stay.
TEST_F(TradeListTest, AMalformedPageKeepsTheRowsAndSaysSo) {
  struct Case {
    const char* name;
    bool firstPage;
  };
  for (const auto& c : {Case{"first page", true}, Case{"second page", false}}) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    auto broken = page(c.firstPage ? 1 : 9, 2, true);
    // Only the second trade is broken, yet the sound first one must not be listed either: the page
    // is taken whole or not at all, leaving 0 or 8 rows, never 1 or 9.
    broken["response"]["trades"][1].erase("buyer_message");
    scripted->on("POST", gateway(kCategories)).once().json(categories());
    if (!c.firstPage) scripted->on("POST", gateway(kTrades)).once().json(page(1, 8, true));
    scripted->on("POST", gateway(kTrades)).once().json(broken);
    toasts();
    open();
    if (!c.firstPage) loadMore();
    EXPECT_EQ(tids().size(), c.firstPage ? 0u : 8u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
    // An empty list after an error doesn't mean there are no orders, so the placeholder stays
    // away.
    EXPECT_FALSE(ui::findByText(screen->tableView, "没有任何订单哦～"));
    if (!c.firstPage) {
      // A sound page for the same number shows that the page counter did not advance on the error:
      // 8 + 2 = 10 trades.
      scripted->on("POST", gateway(kTrades)).once().json(page(9, 2, false));
      loadMore();  // the same page again
      EXPECT_EQ(scripted->requests().back().parameters().at("page_no"), "2");
      EXPECT_EQ(tids().size(), 10u);
    }
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(TradeListTest, AnEmptyStateShowsThePlaceholder) {
  categoriesAnswer(categories());
  // A successful answer with no trades is what brings up the placeholder.
  trades(page(1, 0, false));
  open();
  EXPECT_TRUE(ui::findByText(screen->tableView, "没有任何订单哦～"));
  EXPECT_FALSE(moreEnabled());
}

TEST_F(TradeListTest, SearchPagesItsOwnListAndLeavingEndsIt) {
  categoriesAnswer(categories());
  trades(page(1, 3, false));
  open();
  // Typed text and sent keyword differ for the blank case: the spaces are trimmed away and an
  // empty keyword is still asked for. An empty answer says so in a toast.
  struct Case {
    std::string typed, sent;
    json reply;
    std::size_t found;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"衬衫", "衬衫", page(70, 8, true), 8, {}},
      {"  ", "", page(1, 0, false), 0, {"没有更多内容"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    trades(c.reply);
    auto field = screen->searchBar->textField();
    ui::eraseText(*field);
    ASSERT_TRUE(ui::type(*field, c.typed));
    toasts();
    ASSERT_TRUE(screen->searchBar->tapSearch());
    settle();
    const auto asked = sent(kTrades).back();
    EXPECT_EQ(asked.at("keyword"), c.sent);
    EXPECT_EQ(asked.at("page_no"), "1");
    // The search sends an empty status, so the state shown in the bar doesn't narrow it.
    EXPECT_EQ(asked.at("status"), "");
    EXPECT_EQ(screen->searchOrderlistArray.size(), c.found);
    // One section per found trade, as in the main list.
    EXPECT_EQ(screen->searchTableViewModel->sectionModelArray.size(), c.found);
    EXPECT_TRUE(screen->searchTableview->superview());
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_EQ(tids(), (std::vector<std::string>{"T1", "T2", "T3"}));  // the main list is untouched
  }
  // Paging the search.
  screen->searchBar->setText("衬衫");
  // Tapping search again starts over at page 1, so the list ends with 8 + 2 = 10 trades, not those
  // added to an earlier result.
  trades(page(70, 8, true));
  trades(page(78, 2, false));
  ASSERT_TRUE(screen->searchBar->tapSearch());
  settle();
  triggerInfiniteScrollingForPosition(*screen->searchTableview, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(screen->searchOrderlistArray.size(), 10u);
  EXPECT_EQ(sent(kTrades).back().at("page_no"), "2");

  // Opening a found trade leaves the screen: the search ends, and coming back refreshes the list.
  http->on("GET", "/v2/mzvapp/order/detail").reply(200, "text/html", "<html></html>");
  // Queued before leaving, because the refresh starts as soon as the screen is back.
  trades(page(1, 3, false));
  // These trades have no goods, so row 1 is the totals row, which opens the detail.
  ASSERT_TRUE(ui::selectRow(*screen->searchTableview, {0, 1}));
  settle();
  EXPECT_FALSE(screen->searchDisplayController()->isActive());
  EXPECT_FALSE(screen->searchTableview->superview());
  nav->popToViewController(screen, false);
  settle();
  // The refresh on return asks for the main list's state again, not with the search's empty
  // status.
  EXPECT_EQ(sent(kTrades).back().at("status"), "s0");
  EXPECT_EQ(tids().size(), 3u);
}

// Beginning a search again only empties the found list: the HUD and "没有更多内容" belong to the
// answers of a search, so the list's own HUD stays while its page is on the way.
TEST_F(TradeListTest, BeginningASearchAgainLeavesTheHUDAndSaysNothing) {
  categoriesAnswer(categories());
  trades(page(1, 3, false));
  open();
  // This empty answer belongs to the first search and accounts for its toast; reading that toast
  // below clears it, so a later one would have to be new.
  trades(page(1, 0, false));
  ASSERT_TRUE(ui::type(*screen->searchBar->textField(), "衬衫"));
  ASSERT_TRUE(screen->searchBar->tapSearch());
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"没有更多内容"});
  auto search = screen->searchDisplayController();
  search->setActive(false);
  settle();

  // Holding the main list's page keeps its HUD up while the search begins again.
  http->on("POST", gateway(kTrades)).once().json(page(40, 2, false)).hold();
  tapState(1);
  ASSERT_TRUE(MZProgressHUD::shared()->isVisible());
  search->setActive(true);
  settle();
  EXPECT_TRUE(screen->searchOrderlistArray.empty());
  EXPECT_TRUE(MZProgressHUD::shared()->isVisible());
  EXPECT_TRUE(toasts().empty());
  http->releaseHeld();
  settle();
  // The HUD goes with the answer it was shown for.
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible());
  EXPECT_EQ(tids(), (std::vector<std::string>{"T40", "T41"}));
}

// Scrolling down by more than 30 points slides the search bar away under the navigation bar,
// where it is neither read nor touched; scrolling back up brings it.
TEST_F(TradeListTest, TheSearchBarSlidesAwayWhileScrollingDown) {
  categoriesAnswer(categories());
  trades(page(1, 8, true));
  open();
  struct Step {
    double y;
    double barTop;
  };
  // Each step is measured from the one before: 0 to 20 is too little to hide the bar, 20 to 100
  // hides it, 100 to 80 is too little to bring it back, 80 to 40 does, and 40 to 200 hides it
  // again.
  const std::vector<Step> steps = {{20, 0}, {100, -44}, {80, -44}, {40, 0}, {200, -44}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.y);
    screen->tableView->setContentOffset({0, s.y});
    settle();
    EXPECT_EQ(screen->searchBar->frame().y(), s.barTop);
    // The table keeps 80 points below the bar's top: it starts at 80 while the bar shows and at 36
    // once it has slid up by 44.
    EXPECT_EQ(screen->tableView->frame().y(), s.barTop + 80);
    const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
    // The captured text is what can be read on the screen, so the bar has to be gone from it and
    // not merely moved.
    EXPECT_EQ(shown.text().find("(搜索)") != std::string::npos, s.barTop == 0) << shown.text();
    // Nor does a trade scrolled past the list's top lie under the bars.
    for (const auto& w : shown.warnings) {
      EXPECT_TRUE(w.find("搜索") == std::string::npos && w.find("lies under") == std::string::npos) << w << "\n" << shown.text();
    }
  }
}

// The search bar, the state bar under it and the first trade lie below the navigation bar, and
// the menu of further states opens under the state bar.
TEST_F(TradeListTest, TheSearchAndStateBarsStartBelowTheBar) {
  categoriesAnswer(categories());
  trades(page(1, 8, true));
  open();
  // All edges are taken in window coordinates, since the views compared have different parents.
  const double bar = ui::windowBottom(*nav->navigationBar());
  EXPECT_EQ(ui::windowTop(*screen->searchBar), bar);
  ASSERT_FALSE(screen->statusHostView->isHidden());
  EXPECT_EQ(ui::windowTop(*screen->statusHostView), ui::windowBottom(*screen->searchBar));
  auto first = screen->tableView->cellForRow({0, 0});
  ASSERT_TRUE(first);
  // Not an exact match: the first row may start lower than the state bar's edge, but not under it.
  EXPECT_GE(ui::windowTop(*first), ui::windowBottom(*screen->statusHostView));
  EXPECT_EQ(ui::windowBottom(*screen->tableView), ui::windowBottom(*nav->view())) << "the list ends with the screen";
  ASSERT_TRUE(ui::tap(*screen->orderStateBar->moreButton));
  ASSERT_TRUE(screen->menuPopover);
  EXPECT_EQ(ui::windowTop(*screen->menuPopover), ui::windowBottom(*screen->statusHostView));
}

TEST_F(TradeListTest, ATradesButtonOpensItsScreen) {
  categoriesAnswer(categories());
  auto first = page(1, 1, false);
  first["response"]["trades"][0] = orderstest::tradeJson(0);
  trades(first);
  open();
  // Buttons are the last row: the head, two goods rows and the totals take 0 to 3.
  auto memo = tapMemoButton(*screen->tableView, {0, 4});
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->order->tid, orderstest::tradeJson(0)["tid"]);
}

// The memo screen writes into the listed trade itself: the row shows the memo mark on return,
// while the list's refresh is still on its way.
TEST_F(TradeListTest, AMemoSavedFromARowShowsInItAtOnce) {
  categoriesAnswer(categories());
  auto first = page(1, 1, false);
  first["response"]["trades"][0] = orderstest::tradeJson(0);
  // Starts without a memo, so the mark can only come from the one saved below.
  first["response"]["trades"][0]["trade_memo"] = "";
  trades(first);
  open();
  // Scrolls to the head row first, because a table has cells only for rows on screen and the
  // buttons row may have pushed it off. A missing cell counts as no mark.
  auto memoMark = [this] {
    screen->tableView->scrollToRow({0, 0}, platform::TableScrollPosition::None, false);
    auto head = std::dynamic_pointer_cast<MZTradeUserCell>(screen->tableView->cellForRow({0, 0}));
    return head && !head->commentIV->isHidden();
  };
  EXPECT_FALSE(memoMark());
  http->on("POST", gateway("mzv.trade.memo/1.0.0/update")).json({{"response", {{"is_success", true}}}});
  // The refresh on return is held, and its answer still has the empty memo, so the mark checked
  // below can't come from the server.
  http->on("POST", gateway(kTrades)).once().json(first).hold();
  auto memo = tapMemoButton(*screen->tableView, {0, 4});
  ASSERT_TRUE(memo);
  ASSERT_TRUE(ui::type(*memo->textView, "周五发货"));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  // Gives the memo screen time to close after saving; the list is looked at only once nothing is
  // presented.
  ui::advance(1);
  settle();
  ASSERT_FALSE(presenting());
  EXPECT_EQ(screen->orderlistArray.front()->trade_memo, "周五发货");
  EXPECT_TRUE(memoMark());
  // Lets the held refresh finish before the test ends.
  http->releaseHeld();
  settle();
}

}  // namespace
