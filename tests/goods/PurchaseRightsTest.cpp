/*
 * Exercises the member level and member tag pickers through scripted HTTP replies and simulated
 * taps, checking paging, ticking, saving and leaving. A test scripts the list reply before open(),
 * because opening a screen already sends the first request. From there row() and more() read what
 * the table shows, and done() or back() leaves the screen. What the screen hands over on
 * completion collects in `saved`, so a test can tell a save from an abandoned edit. Where the same
 * path must answer differently later, the test replaces its scripted server between requests.
 */
#include <gtest/gtest.h>

#include "customers/MZCustomerSettingService.h"
#include "customers/MZUserLevelService.h"
#include "goods/MZPurchaseRightListController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/goods/GoodsTestSupport.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

// The service constant holds only the tail of the path, so the gateway prefix is joined on here to
// give the full path that the scripted replies are registered under.
const std::string kLevels = std::string("/gw/oauthentry/") + std::string(MZUserLevelService::kLevels.path);
const std::string kTags = std::string("/gw/oauthentry/") + std::string(MZCustomerSettingService::kTags.path);

// Levels `first` .. `first + count - 1`, named "等级<id>".
json levels(int first, int count) {
  // Starting from json::array() matters when count is 0: the reply then carries an empty list,
  // whereas a default json value would be null, which the screen treats as a failed load.
  json cards = json::array();
  for (int id = first; id < first + count; ++id) {
    cards.push_back({{"membercard_id", id}, {"name", "等级" + std::to_string(id)}, {"level_num", id}});
  }
  // nlohmann::json reads a braced list of string-led pairs as an object, so this becomes
  // {"response": {"membercards": [...]}}.
  return {{"response", {{"membercards", cards}}}};
}

// Ids start at 1001 while names and rows count from 1 and 0, so tag 1002 is "标签2" in row 1. Code
// that confused an id with a position would show up in the tests.
json tags(int count) {
  json list = json::array();
  for (int id = 1; id <= count; ++id) list.push_back({{"id", 1000 + id}, {"name", "标签" + std::to_string(id)}});
  return {{"response", {{"tags", list}}}};
}

class PurchaseRightsTest : public goodstest::ToastingScreenTest {
 protected:
  // Ids and names are parallel lists: entry i of one belongs to entry i of the other. They are set
  // before the push so that the first load already finds the selection. Unless the reply is held,
  // its rows can be read as soon as this returns.
  template <class Screen>
  std::shared_ptr<Screen> open(std::vector<MZRightId> ids = {}, std::vector<std::string> names = {}) {
    auto screen = std::make_shared<Screen>();
    // The two screens name their selection fields differently, so the choice must be made at
    // compile time; with a plain if, the branch for the other screen would not compile.
    if constexpr (std::is_same_v<Screen, MZProductUserLevelViewController>) {
      screen->selectLevels = std::move(ids);
      screen->selectLevelNames = std::move(names);
    } else {
      screen->selectTags = std::move(ids);
      screen->selectTagNames = std::move(names);
    }
    // The block writes into the fixture through `this`, so it must not run once the fixture is
    // gone.
    screen->saveBlock = [this](const std::vector<MZRightId>& i, const std::vector<std::string>& n) {
      saved.push_back({i, n});
    };
    push(screen);
    return screen;
  }
  // Renders a row as text, for example "[x] 等级7" or "[ ] 等级1". The tick is judged by the name of
  // the image in view 1, and a row without an image counts as unticked. The index must be that of
  // an existing row.
  static std::string row(MZPurchaseRightListController& screen, long index) {
    auto cell = screen.tableView->cellForRow({0, index});
    auto check = std::dynamic_pointer_cast<platform::ImageView>(cell->contentView()->viewWithTag(1));
    auto name = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(2));
    const bool ticked = check->shownImage() && check->shownImage()->name().find("list_edit_selected") != std::string::npos;
    return (ticked ? "[x] " : "[ ] ") + name->text();
  }
  // Gives null for a table that has no infinite scrolling at the bottom, which is how the tag list
  // is told from the paged level list.
  static std::shared_ptr<TrelInfiniteScrollingView> more(MZPurchaseRightListController& screen) {
    return infiniteScrollingViewForPosition(*screen.tableView, TrelInfiniteScrollingPositionBottom);
  }
  // A failing ASSERT in a helper returns from the helper only, and the calling test carries on.
  // Such helpers must return void.
  void back(MZPurchaseRightListController& screen) {
    ASSERT_TRUE(ui::tap(*screen.navigationItem().leftBarButtonItem()));
    settle();
  }
  void done(MZPurchaseRightListController& screen) {
    ASSERT_TRUE(ui::tap(*screen.completeBtn));
    settle();
  }
  // One entry per call of saveBlock, so its size also proves that a screen saved exactly once or
  // not at all.
  std::vector<std::pair<std::vector<MZRightId>, std::vector<std::string>>> saved;
};

TEST_F(PurchaseRightsTest, LevelsComeTwentyAPageAndTicksHoldAcrossPages) {
  // Held in an optional so that one server can be destroyed before the next is built, giving each
  // page its own script.
  std::optional<mztest::ScriptedHttp> server;
  server.emplace();
  (*server)->on("GET", kLevels).json(levels(1, 20));
  // Level ids start at 1, so level n sits in row n - 1: the preselected level 7 is row 6.
  auto screen = open<MZProductUserLevelViewController>({7}, {"等级7"});
  EXPECT_EQ(screen->title(), "会员等级");
  ASSERT_EQ(screen->tableView->numberOfRows(0), 20);
  EXPECT_EQ(row(*screen, 6), "[x] 等级7");
  EXPECT_EQ(row(*screen, 0), "[ ] 等级1");
  EXPECT_TRUE(more(*screen)->enabled());
  EXPECT_EQ((*server)->requests().back().parameters()["page_no"], "1");
  EXPECT_EQ((*server)->requests().back().parameters()["page_size"], "20");

  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));  // tick 1
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 6}));  // untick 7
  EXPECT_EQ(row(*screen, 0), "[x] 等级1");
  EXPECT_EQ(row(*screen, 6), "[ ] 等级7");

  struct Page {
    int first, count;
    // A full page of 20 leaves loading more switched on, since another may follow; the short page
    // of 5 ends it.
    bool moreAfter;
  };
  for (const Page p : {Page{21, 20, true}, Page{41, 5, false}}) {
    server.reset();
    server.emplace();
    (*server)->on("GET", kLevels).json(levels(p.first, p.count));
    triggerInfiniteScrollingForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
    settle();
    // Integer division gives the page: 21 / 20 + 1 = 2 and 41 / 20 + 1 = 3. The rows add up to 21
    // + 20 - 1 = 40, then 41 + 5 - 1 = 45.
    EXPECT_EQ((*server)->requests().back().parameters()["page_no"], std::to_string(p.first / 20 + 1));
    ASSERT_EQ(screen->tableView->numberOfRows(0), p.first + p.count - 1);
    EXPECT_EQ(more(*screen)->enabled(), p.moreAfter);
  }
  EXPECT_EQ(row(*screen, 0), "[x] 等级1");
  // Row 44 is level 45, the last row of the third page, so the saved ticks span the first and last
  // pages.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 44}));
  done(*screen);
  EXPECT_EQ(top(), root);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].first, (std::vector<MZRightId>{"1", "45"}));  // ticks are decimal texts
  EXPECT_EQ(saved[0].second, (std::vector<std::string>{"等级1", "等级45"}));
}

// The item's ids keep the form the server gave them, number or text, and are matched by value; a
// new tick is a decimal text, as the form sends its other ids.
TEST_F(PurchaseRightsTest, GivenIdsKeepTheirFormAndNewTicksAreDecimalTexts) {
  // The reply is held back until releaseHeld(), which gives the test a moment in which the request
  // is still under way.
  http->on("GET", kLevels).hold().json(levels(1, 5));
  auto& app = platform::Application::shared();
  auto screen = open<MZProductUserLevelViewController>({2, "4"}, {"等级2", "等级4"});
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());  // while the levels load
  http->releaseHeld();
  settle();
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
  EXPECT_EQ(row(*screen, 1), "[x] 等级2");
  EXPECT_EQ(row(*screen, 3), "[x] 等级4");
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 3}));  // untick the id given as text
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  done(*screen);
  ASSERT_EQ(saved.size(), 1u);
  // Unticking removes "4" together with its name, and the new tick goes to the end: {2, "4"}
  // becomes {2}, then {2, "1"}.
  EXPECT_EQ(saved[0].first, (std::vector<MZRightId>{2, "1"}));
  EXPECT_EQ(saved[0].second, (std::vector<std::string>{"等级2", "等级1"}));
}

TEST_F(PurchaseRightsTest, AnEmptyNextPageKeepsTheListAndStopsLoadingMore) {
  std::optional<mztest::ScriptedHttp> server;
  server.emplace();
  (*server)->on("GET", kLevels).json(levels(1, 20));
  auto screen = open<MZProductUserLevelViewController>();
  server.reset();
  server.emplace();
  (*server)->on("GET", kLevels).json(levels(21, 0));
  triggerInfiniteScrollingForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(screen->tableView->numberOfRows(0), 20);
  EXPECT_FALSE(more(*screen)->enabled());
  EXPECT_TRUE(screen->completeBtn->isEnabled());
  done(*screen);
  ASSERT_EQ(saved.size(), 1u);
  // Completing with nothing ticked still saves, handing over two empty lists.
  EXPECT_TRUE(saved[0].first.empty());
  EXPECT_TRUE(saved[0].second.empty());
}

TEST_F(PurchaseRightsTest, AFailedPageIsToastedAndChangesNothing) {
  std::optional<mztest::ScriptedHttp> server;
  server.emplace();
  (*server)->on("GET", kLevels).json(levels(1, 20));
  auto screen = open<MZProductUserLevelViewController>();
  // Empties the toasts collected so far, so that the check below sees only the one from the failed
  // page.
  toasts();
  server.reset();
  server.emplace();
  (*server)->on("GET", kLevels).json(json{{"error_response", {{"code", 50001}, {"msg", "会员卡服务不可用"}}}});
  triggerInfiniteScrollingForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"会员卡服务不可用"});
  EXPECT_EQ(screen->tableView->numberOfRows(0), 20);
  // Loading more must stay on after a failure, or the user could not ask for the page again.
  EXPECT_TRUE(more(*screen)->enabled());
  // The same page is asked again next time.
  server.reset();
  server.emplace();
  (*server)->on("GET", kLevels).json(levels(21, 3));
  triggerInfiniteScrollingForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  // The failed attempt did not advance the page number, so page 2 is requested again and its 3
  // levels bring the list to 23.
  EXPECT_EQ((*server)->requests().back().parameters()["page_no"], "2");
  EXPECT_EQ(screen->tableView->numberOfRows(0), 23);
}

TEST_F(PurchaseRightsTest, FirstLoadOutcomesForBothLists) {
  struct Case {
    const char* name;
    bool levels;
    std::function<void(mztest::ScriptedTransport&)> script;
    long rows;
    // Completion is disabled only when the server really answers with an empty list. After a
    // failed load it stays enabled and no placeholder appears.
    bool completeEnabled;
    bool placeholder;
    std::vector<std::string> toasts;
  };
  // An error reply shows the server's own message, while a timeout, an unreadable body, or a
  // missing or null list shows the general one.
  const std::vector<Case> cases = {
      {"no levels", true, [](auto& t) { t.on("GET", kLevels).json(levels(1, 0)); }, 0, false, true, {}},
      {"levels failed", true, [](auto& t) { t.on("GET", kLevels).fail(platform::Error::kTimedOut); }, 0, true, false,
       {"服务器请求错误"}},
      // A reply without its list of levels is no shop without levels.
      {"levels missing", true, [](auto& t) { t.on("GET", kLevels).json(json{{"response", json::object()}}); }, 0, true,
       false, {"服务器请求错误"}},
      {"levels null", true, [](auto& t) { t.on("GET", kLevels).json(json{{"response", {{"membercards", nullptr}}}}); }, 0,
       true, false, {"服务器请求错误"}},
      {"levels null response", true, [](auto& t) { t.on("GET", kLevels).json(json{{"response", nullptr}}); }, 0, true,
       false, {"服务器请求错误"}},
      {"60 tags at once", false, [](auto& t) { t.on("GET", kTags).json(tags(60)); }, 60, true, false, {}},
      {"no tags", false, [](auto& t) { t.on("GET", kTags).json(tags(0)); }, 0, false, true, {}},
      {"tags failed", false, [](auto& t) { t.on("GET", kTags).json(json{{"error_response", {{"code", 1}, {"msg", "无权限"}}}}); },
       0, true, false, {"无权限"}},
      {"tags unreadable", false, [](auto& t) { t.on("GET", kTags).reply(200, "application/json", "{\"response\":"); }, 0,
       true, false, {"服务器请求错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case keeps the request count below to that case alone.
    mztest::ScriptedHttp server;
    c.script(*server);
    std::shared_ptr<MZPurchaseRightListController> screen;
    if (c.levels) {
      screen = open<MZProductUserLevelViewController>();
    } else {
      screen = open<MZProductUserTagViewController>();
      // Tags have no paging, so all 60 must arrive with the single request.
      EXPECT_FALSE(more(*screen));
      EXPECT_EQ(screen->title(), "会员标签");
    }
    EXPECT_EQ(screen->tableView->numberOfRows(0), c.rows);
    EXPECT_EQ(screen->completeBtn->isEnabled(), c.completeEnabled);
    auto indicator = MZViewControllerLoader::sharedInstance().emptyIndicator();
    // The indicator belongs to a shared loader and may exist from an earlier case, so it counts
    // only when it sits in this screen's view.
    EXPECT_EQ(indicator && indicator->superview() == screen->view(), c.placeholder);
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_EQ(server->requests().size(), 1u);
    // Nothing was ticked, so back leaves without asking, whatever the load brought.
    back(*screen);
    EXPECT_EQ(top(), root);
  }
}

TEST_F(PurchaseRightsTest, TagsTickByIdAndLeavingAfterATapAsks) {
  http->on("GET", kTags).json(tags(3));
  auto screen = open<MZProductUserTagViewController>({1002}, {"标签2"});
  EXPECT_EQ(row(*screen, 1), "[x] 标签2");
  // Ticking and unticking leaves the lists as they were, yet counts as a change.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  back(*screen);
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "是否放弃修改");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(top(), screen);
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 1}));
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 2}));
  // Each tap changes the screen's own lists at once: row 1 drops 1002 and row 2 adds 1003. Leaving
  // with "确定" afterwards still saves nothing.
  EXPECT_EQ(screen->selectTags, (std::vector<MZRightId>{"1003"}));
  EXPECT_EQ(screen->selectTagNames, (std::vector<std::string>{"标签3"}));
  back(*screen);
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_TRUE(saved.empty());

  // Untouched, back leaves at once.
  screen = open<MZProductUserTagViewController>();
  back(*screen);
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_EQ(top(), root);
}

}  // namespace
