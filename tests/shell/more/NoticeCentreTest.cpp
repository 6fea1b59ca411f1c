/*
 * Drives the notice centre against scripted HTTP replies and checks the rows on screen, the kept
 * first page, the toasts and the requests sent. Pushing the screen starts its load, so a test
 * scripts the list reply first and settles afterwards, so that the reply is handled before the
 * rows are checked. Further pages are pulled in through the bottom scrolling control, and
 * deletions go through the swipe action. The rows and the kept page can differ: a further page
 * joins the rows alone, while a read mark or a deletion reaches both.
 */
#include "account/APNSManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/more/MZNoticeCentreTableViewController.h"
#include "shell/more/MZVNoticeCell.h"
#include "tests/shell/more/MoreTestSupport.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

using nlohmann::json;
using moretest::chat;
namespace ui = mztest::ui;

// First and further pages share this path, so the order of the scripted replies decides which load
// gets which answer. A further page can be told by its n_id parameter.
const std::string kList = chat("notice/list");

class NoticeCentreTest : public moretest::MoreTest {
 protected:
  // Opens the centre; its first page is answered with `first`.
  std::shared_ptr<MZNoticeCentreTableViewController> open(const json& first) {
    // The reply serves one request, so a later load of the list needs a reply scripted by the test
    // itself.
    http->on("GET", kList).json(moretest::ok(first)).once();
    auto made = platform::ScreenRegistry::shared().instantiate("NoticeCentre", "noticecentre");
    EXPECT_TRUE(made);
    auto centre = std::dynamic_pointer_cast<MZNoticeCentreTableViewController>(*made);
    push(centre);
    settle();
    return centre;
  }
  // Finds the control by the same bottom position that loadMore triggers. Whether it is enabled
  // tells if the merchant can still ask for more.
  static std::shared_ptr<TrelInfiniteScrollingView> control(MZNoticeCentreTableViewController& c) {
    return infiniteScrollingViewForPosition(*c.tableView, TrelInfiniteScrollingPositionBottom);
  }
  // The indicator belongs to a shared loader and can outlive a screen, so its existence proves
  // nothing. It counts as shown when it also sits in a view and is not hidden.
  static bool placeholderShown() {
    auto empty = MZViewControllerLoader::sharedInstance().emptyIndicator();
    return empty && empty->superview() && !empty->isHidden();
  }
  static std::vector<int> ids(const MZNoticeCentreTableViewController& c) {
    std::vector<int> out;
    for (const auto& n : c.notices()) out.push_back(n->n_id);
    return out;
  }
  // No kept page and a kept page without notices both come back as an empty list, so a test that
  // must tell them apart has to look at state().page() itself.
  static std::vector<int> keptIds() {
    std::vector<int> out;
    if (state().page()) {
      for (const auto& n : *state().page()) out.push_back(n->n_id);
    }
    return out;
  }
  // Loads the page after the last row, answered with `page`.
  void loadMore(MZNoticeCentreTableViewController& c, const json& reply) {
    // Takes the whole reply rather than a list of notices, so that a test can pass a refusal as
    // well as a page.
    http->on("GET", kList).json(reply).once();
    triggerInfiniteScrollingForPosition(*c.tableView, TrelInfiniteScrollingPositionBottom);
    settle();
  }
  // The result says whether the swipe action could be tapped, not whether the server accepted the
  // deletion: a refused one returns true too. Settling before returning lets the reply act on the
  // rows first.
  bool swipeDelete(MZNoticeCentreTableViewController& c, long row) {
    const bool done = c.tableView->tapSwipeAction({0, row}, c.tableView->deleteButtonTitle({0, row}));
    settle();
    return done;
  }
};

// The limit lies between six and seven: a first page of 6 leaves the control off, while 7 and 8
// turn it on. The kept page holds the full count in each case.
TEST_F(NoticeCentreTest, MoreThanSixNoticesOnTheFirstPageLetTheMerchantLoadMore) {
  struct Case {
    int count;
    bool more;
  };
  for (const auto& c : std::vector<Case>{{6, false}, {7, true}, {8, true}}) {
    SCOPED_TRACE(c.count);
    // The kept page outlives the screen, so without this the second round would start with the six
    // notices of the first.
    state().forget();
    auto centre = open(moretest::notices(100, c.count));
    EXPECT_EQ(centre->tableView->numberOfRows(0), c.count);
    EXPECT_EQ(control(*centre)->enabled(), c.more);
    EXPECT_EQ(keptIds().size(), static_cast<std::size_t>(c.count));
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(NoticeCentreTest, AnEmptyListShowsThePlaceholder) {
  auto centre = open(json::array());
  EXPECT_TRUE(placeholderShown());
  EXPECT_FALSE(control(*centre)->enabled());
  auto texts = ui::visibleTexts(centre->view());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "没有任何消息哦～"), texts.end());
}

// The first page holds ids 100 down to 93, and the next adds 92, 91 and 90, which makes 11 rows.
// The request for it names 93, the id of the last row then on screen. The kept page stays at 8.
TEST_F(NoticeCentreTest, FurtherPagesAppendAndAnEmptyOneEndsLoading) {
  auto centre = open(moretest::notices(100, 8));
  loadMore(*centre, moretest::ok(moretest::notices(92, 3)));
  EXPECT_EQ(centre->tableView->numberOfRows(0), 11);
  EXPECT_EQ(requestsTo(kList).back().parameters().at("n_id"), "93");
  EXPECT_TRUE(control(*centre)->enabled()) << "a short further page still lets the merchant try again";
  EXPECT_EQ(keptIds().size(), 8u) << "only the first page is kept";
  // Reading the toasts also empties them, so this call drops earlier ones and the next check sees
  // just what the empty page caused.
  toasts();

  loadMore(*centre, moretest::ok());
  EXPECT_EQ(toasts(), (std::vector<std::string>{"没有更多内容"}));
  EXPECT_FALSE(control(*centre)->enabled());
  EXPECT_EQ(centre->tableView->numberOfRows(0), 11);
}

// A refusal turns the control off, as an empty page does, but the toast carries the server's own
// text instead of the end-of-list words.
TEST_F(NoticeCentreTest, AFailedFurtherPageKeepsTheRowsAndSaysSo) {
  auto centre = open(moretest::notices(100, 8));
  toasts();
  loadMore(*centre, moretest::refused("服务忙"));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"服务忙"}));
  EXPECT_FALSE(control(*centre)->enabled());
  EXPECT_EQ(centre->tableView->numberOfRows(0), 8);
}

// Row 0 is unread and has a page to open; row 1 is already read and has none. One screen thus
// covers both outcomes of a tap, and the second is checked by request counts that must not grow.
TEST_F(NoticeCentreTest, TappingAnUnreadNoticeMarksItAndOpensItsPage) {
  auto first = moretest::notices(10, 3);
  first[0]["url"] = "http://127.0.0.1:8084/notice/10";
  first[1]["is_read"] = 1;
  auto centre = open(first);
  http->on("GET", chat("notice/read")).json(moretest::ok());
  http->on("GET", "/notice/10").reply(200, "text/html", "<html></html>");
  ASSERT_TRUE(ui::selectRow(*centre->tableView, {0, 0}));
  settle();
  EXPECT_EQ(centre->notices()[0]->is_read, 1);
  EXPECT_EQ(state().page()->at(0)->is_read, 1) << "the kept page reads as read too";
  EXPECT_EQ(requestsTo(chat("notice/read")).at(0).parameters().at("n_id"), "10");
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top()));
  // Opened without a kept page, the centre asks for the first page again when it is back.
  http->on("GET", kList).json(moretest::ok(first)).once();
  nav->popViewController(false);
  settle();
  // One request comes from opening the centre and one from returning to it.
  EXPECT_EQ(requestsTo(kList).size(), 2u);

  // Read already, and no page: nothing is sent and nothing opens.
  ASSERT_TRUE(ui::selectRow(*centre->tableView, {0, 1}));
  settle();
  EXPECT_EQ(requestsTo(chat("notice/read")).size(), 1u);
  EXPECT_EQ(top(), centre);
  auto cell = std::dynamic_pointer_cast<MZVNoticeCell>(centre->tableView->cellForRow({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->unreadLB->isHidden());
  // A read title uses the plain font. An unread one is bold at the same size, as the JSON notice
  // test checks.
  EXPECT_EQ(cell->titleLB->font(), platform::Font::system(16));
}

// The read mark is not taken back when the request fails, unlike a deletion, whose row returns.
// The merchant learns of the failure from the toast alone.
TEST_F(NoticeCentreTest, AFailedReadMarkKeepsTheRowReadAndSaysSo) {
  auto centre = open(moretest::notices(10, 1));
  http->on("GET", chat("notice/read")).fail(platform::Error::kTimedOut);
  toasts();
  ASSERT_TRUE(ui::selectRow(*centre->tableView, {0, 0}));
  settle();
  EXPECT_EQ(centre->notices()[0]->is_read, 1);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"获取数据失败"}));
}

// Seven kept rows (100 to 94) and two further ones (93 and 92) make nine deletions. Row 0 is
// deleted every time because the rows below move up. After seven the kept page is empty but two
// rows remain, so a placeholder tied to the kept page would appear too early.
TEST_F(NoticeCentreTest, ThePlaceholderFollowsTheRowsShownNotTheKeptPage) {
  auto centre = open(moretest::notices(100, 7));
  loadMore(*centre, moretest::ok(moretest::notices(93, 2)));
  // Scripted without once(), so this one reply answers all nine deletions.
  http->on("GET", chat("notice/delete")).json(moretest::ok());
  // Delete the seven rows of the kept page; two further-page rows stay on screen.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(swipeDelete(*centre, 0));
  EXPECT_TRUE(keptIds().empty());
  EXPECT_EQ(centre->tableView->numberOfRows(0), 2);
  EXPECT_FALSE(placeholderShown());
  ASSERT_TRUE(swipeDelete(*centre, 0));
  ASSERT_TRUE(swipeDelete(*centre, 0));
  EXPECT_EQ(centre->tableView->numberOfRows(0), 0);
  EXPECT_TRUE(placeholderShown());
  EXPECT_EQ(requestsTo(chat("notice/delete")).size(), 9u);
  EXPECT_EQ(requestsTo(chat("notice/delete")).front().parameters().at("n_id"), "100");
}

// Covers a refusal with a server text, which is shown as it is, and one without a msg, which falls
// back to a fixed text. Row 1, id 9, must return between 10 and 8 both on screen and in the kept
// page, so the order of the ids matters here.
TEST_F(NoticeCentreTest, ARefusedDeletionPutsTheRowBackAndSaysSo) {
  auto centre = open(moretest::notices(10, 3));
  struct Case {
    const char* name;
    json reply;
    std::string toast;
  };
  const std::vector<Case> cases = {
      {"server text", moretest::refused("不能删除"), "不能删除"},
      {"no text", {{"code", 1}}, "删除失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts();
    http->on("GET", chat("notice/delete")).json(c.reply).once();
    ASSERT_TRUE(swipeDelete(*centre, 1));
    EXPECT_EQ(toasts(), (std::vector<std::string>{c.toast}));
    EXPECT_EQ(ids(*centre), (std::vector<int>{10, 9, 8}));
    EXPECT_EQ(keptIds(), (std::vector<int>{10, 9, 8}));
    EXPECT_EQ(centre->tableView->numberOfRows(0), 3);
  }
  // A last, accepted deletion of the same row shows that the restored row can still be deleted.
  http->on("GET", chat("notice/delete")).json(moretest::ok()).once();
  ASSERT_TRUE(swipeDelete(*centre, 1));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"删除成功"}));
  EXPECT_EQ(ids(*centre), (std::vector<int>{10, 8}));
}

// The first visit fills the kept page and the second one relies on it. The held reply splits the
// second visit in two: the checks before releaseHeld() see the screen while it waits, those after
// it see the refusal handled. The notice flag is already cleared during the wait.
TEST_F(NoticeCentreTest, TheKeptPageShowsAtOnceOnTheNextVisit) {
  auto centre = open(moretest::notices(10, 2));
  nav->popToRootViewController(false);
  settle();
  APNSManager::sharedInstance().handlePNNotice("system_notice");
  // The server is slow this time; the kept page is on screen meanwhile, and a failure keeps it.
  http->on("GET", kList).json(moretest::refused("忙")).hold();
  auto again = std::dynamic_pointer_cast<MZNoticeCentreTableViewController>(
      *platform::ScreenRegistry::shared().instantiate("NoticeCentre", "noticecentre"));
  push(again);
  EXPECT_TRUE(again->hasItems);
  EXPECT_EQ(again->tableView->numberOfRows(0), 2);
  EXPECT_FALSE(APNSManager::sharedInstance().hasSystemNotification());
  EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  toasts();
  http->releaseHeld();
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"忙"}));
  EXPECT_EQ(again->tableView->numberOfRows(0), 2);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

// With no kept page and no reply at all there is no server text to show, so the toast is the
// general one. The flag is cleared regardless of how the load ends.
TEST_F(NoticeCentreTest, OpeningClearsTheSystemNoticeFlagEvenWhenTheLoadFails) {
  APNSManager::sharedInstance().handlePNNotice("system_notice");
  http->on("GET", kList).fail(platform::Error::kTimedOut);
  auto centre = std::dynamic_pointer_cast<MZNoticeCentreTableViewController>(
      *platform::ScreenRegistry::shared().instantiate("NoticeCentre", "noticecentre"));
  push(centre);
  settle();
  EXPECT_FALSE(APNSManager::sharedInstance().hasSystemNotification());
  EXPECT_EQ(toasts(), (std::vector<std::string>{"获取数据失败"}));
}

// The JSON notice sits below a text notice, so its content label must be empty rather than show
// the raw JSON or the text of row 0. It still counts as unread, with its mark visible and its
// title bold.
TEST_F(NoticeCentreTest, AJsonNoticeShowsNoTextOfAnotherRow) {
  auto first = moretest::notices(10, 2);
  first[1]["type"] = "json";
  first[1]["content"] = "{\"a\":1}";
  auto centre = open(first);
  auto text = std::dynamic_pointer_cast<MZVNoticeCell>(centre->tableView->cellForRow({0, 0}));
  auto json = std::dynamic_pointer_cast<MZVNoticeCell>(centre->tableView->cellForRow({0, 1}));
  ASSERT_TRUE(text && json);
  EXPECT_EQ(text->contentLB->text(), "内容10");
  EXPECT_EQ(json->contentLB->text(), "");
  EXPECT_FALSE(json->unreadLB->isHidden());
  EXPECT_EQ(json->titleLB->font(), platform::Font::boldSystem(16));
}

}  // namespace
