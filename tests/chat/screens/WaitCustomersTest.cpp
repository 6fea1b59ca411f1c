// The waiting customers driven as a person would: the first page and its title, paging to the end,
// failures, the badge, deleting with its confirmation, pushed waiting customers and reception
// notices, and the way into the chat.
#include <gtest/gtest.h>

#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZCustomerViewModel.h"
#include "chat/screens/MZCustomerWaitViewController.h"
#include "chat/screens/MZWaitCell.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace inboxtest {
namespace {

namespace ui = mztest::ui;
using Screen = MZCustomerWaitViewController;

// Wraps the data in the envelope of a successful reply. The tests write failures out with a code
// other than 0.
json ok(json data) { return {{"code", 0}, {"msg", ""}, {"data", std::move(data)}}; }

// A waiting row with defaults, over which the changes are written key by key. For example,
// waiting("b", {{"m_id", 812}}) ends up with 812 in place of 700 and keeps the type "wait".
json waiting(const std::string& uid, json changes = json::object()) {
  json row = conversation(uid, 1767225600, {{"type", "wait"}, {"m_id", 700}});
  for (auto& [k, v] : changes.items()) row[k] = v;
  return row;
}

// The total is given apart from the number of rows, so a page can hold 20 of 25 customers or claim
// a total that its rows do not match. The uids run from the prefix with 0 upwards: "p1-0" to
// "p1-19" for 20 rows.
json waitPage(int count, const std::string& prefix, std::int64_t total) {
  json rows = json::array();
  for (int i = 0; i < count; ++i) rows.push_back(waiting(prefix + std::to_string(i)));
  return ok({{"count", total}, {"data_list", rows}});
}

// Drives the waiting list against queued replies. A test queues the page, calls open(), then
// compares three things that can differ: the screen's own rows, the list shared through the data
// manager, and the title.
class WaitCustomers : public InboxTest {
 protected:
  void SetUp() override {
    InboxTest::SetUp();
    MZChatScreens::registerScreens();
    // The shared list belongs to a singleton and outlives a test. The screen starts from it, so
    // rows left by an earlier test would show up before the first page.
    MZMessageDataManager::sharedInstance().waitingPageRead({});
  }
  // The first page has to be queued before this call, because the screen asks for it as it loads.
  // A held reply leaves the screen showing the rows of the shared list.
  std::shared_ptr<Screen> open() {
    screen = std::make_shared<Screen>();
    push(screen);
    settle();
    return screen;
  }
  std::vector<std::string> uids() const {
    std::vector<std::string> out;
    for (const auto& row : screen->dataArray) out.push_back(row->uid);
    return out;
  }
  // The manager may have no waiting list at all; that is read as an empty one here.
  static std::vector<std::string> sharedUids() {
    std::vector<std::string> out;
    for (const auto& row : MZMessageDataManager::sharedInstance().waitingRows().value_or(MZMessageDataManager::Rows())) out.push_back(row->uid);
    return out;
  }
  // Asks for the next page directly instead of scrolling, and waits for its reply.
  void more() {
    screen->tryLoadMoreData();
    settle();
  }
  // Pushes a waiting customer's message through the dispatcher, as the chat socket hands it on.
  static void pushWaiting(const std::string& uid) {
    // The type "wait" is what sends the message to the waiting list and not to the inbox's
    // conversations.
    MZSocketManager::sharedInstance()->receiveMessage(chattest::messageBody(uid, 900, {{"type", "wait"}, {"nickname", "新来的"}}));
    settle();
  }
  // Holds the screen after it leaves the navigation stack, so a test that checks its release has
  // to reset this as well.
  std::shared_ptr<Screen> screen;
};

// Opens a new screen for each size of the first page and checks the title, the rows, the shared
// list and the paging state together.
TEST_F(WaitCustomers, TheFirstPageSetsTitleRowsSharedListAndLoadMore) {
  struct Case {
    int rows;
    std::int64_t total;
    std::string title;
    bool loadMore;
    std::int32_t offset;
  };
  // A full page of 20 rows turns load more on, and 19 rows leave it off. The title takes the
  // server's total, not the number of rows: 3 rows with a total of 0 give no number. The offset
  // moves by the page size and not by the rows received, so 3 rows give 20, while an empty page
  // leaves it at 0.
  for (const auto& c : std::vector<Case>{{20, 25, "待接待(25)", true, 20},
                                         {19, 19, "待接待(19)", false, 20},
                                         {3, 0, "待接待", false, 20},
                                         {0, 0, "待接待", false, 0}}) {
    SCOPED_TRACE(c.rows);
    http->on("GET", chatPath("wait/fans/list")).json(waitPage(c.rows, "w", c.total)).once();
    open();
    EXPECT_EQ(screen->title(), c.title);
    EXPECT_EQ(screen->dataArray.size(), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(sharedUids(), uids());
    EXPECT_EQ(screen->isLoadMoreEnabled(), c.loadMore);
    EXPECT_EQ(screen->offset_wait, c.offset);
    EXPECT_EQ(screen->tableView->numberOfRows(0), c.rows);
    EXPECT_EQ(static_cast<bool>(ui::findByText(screen->view(), "没有任何消息哦～")), c.rows == 0) << "the placeholder";
    // The log collects the requests of the earlier cases too, so the last entry is this case's.
    EXPECT_EQ(asked("wait/fans/list").back(), (std::map<std::string, std::string>{{"limit", "20"}, {"offset", "0"}}));
    nav->popToRootViewController(false);
    settle();
  }
}

// Follows one screen from the shared list through three pages: 20 rows, 5 rows and none.
TEST_F(WaitCustomers, TheScreenStartsFromTheSharedListAndPagesToTheEnd) {
  auto& shared = MZMessageDataManager::sharedInstance();
  // Two blank rows stand in the shared list before the screen opens. They give it a count of 2 to
  // show until the first page replaces them.
  shared.waitingPageRead(MZMessageDataManager::Rows{std::make_shared<MZUserMessageModel>(), std::make_shared<MZUserMessageModel>()});
  // The three replies share one path and are served in the order they were queued. The first is
  // held so the title and rows before it can be checked.
  http->on("GET", chatPath("wait/fans/list")).json(waitPage(20, "p1-", 25)).hold().once();
  http->on("GET", chatPath("wait/fans/list")).json(waitPage(5, "p2-", 25)).once();
  http->on("GET", chatPath("wait/fans/list")).json(waitPage(0, "p3-", 25)).once();
  open();
  EXPECT_EQ(screen->title(), "待接待(2)") << "the shared list's count before the first page";
  EXPECT_EQ(screen->dataArray.size(), 2u);
  http->releaseHeld();
  settle();
  ASSERT_EQ(screen->dataArray.size(), 20u);
  ASSERT_TRUE(screen->isLoadMoreEnabled());

  more();
  EXPECT_EQ(screen->dataArray.size(), 25u);
  EXPECT_EQ(screen->dataArray.back()->uid, "p2-4") << "appended in the server's order";
  // The first page fills the shared list, while further pages are added to the screen's rows
  // alone: 25 on the screen, 20 shared.
  EXPECT_EQ(sharedUids().size(), 20u) << "a further page leaves the shared list";
  EXPECT_EQ(screen->title(), "待接待(25)");
  // Two pages of 20 were asked for, so the offset is 40 although 25 rows arrived. The next request
  // starts there.
  EXPECT_EQ(screen->offset_wait, 40);
  // A short further page does not end the paging, unlike a short first page. The empty page below
  // ends it.
  EXPECT_TRUE(screen->isLoadMoreEnabled());

  more();
  EXPECT_EQ(screen->dataArray.size(), 25u);
  EXPECT_FALSE(screen->isLoadMoreEnabled());
  EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"没有更多内容"}));
  const auto offsets = asked("wait/fans/list");
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_EQ(offsets[1].at("offset"), "20");
  EXPECT_EQ(offsets[2].at("offset"), "40");
}

// A good first page of 20 rows is followed by a failing refresh, and the rows and title of the
// first must survive it.
TEST_F(WaitCustomers, AFailedPageKeepsRowsAndTitle) {
  struct Case {
    const char* name;
    bool server;
    std::string toast;
    bool loadMoreAfter;
  };
  for (const auto& c : std::vector<Case>{{"the server's error", true, "获取数据失败", false},
                                         {"a lost connection", false, "服务器请求错误", true}}) {
    SCOPED_TRACE(c.name);
    chattest::ChatTest::toasts.clear();
    http->on("GET", chatPath("wait/fans/list")).json(waitPage(20, "w", 30)).once();
    // The reference lets the kind of failure be filled in below, while the reply keeps its place
    // behind the good page.
    auto& failing = http->on("GET", chatPath("wait/fans/list")).once();
    if (c.server) {
      failing.json({{"code", 40001}, {"msg", "忙"}, {"data", nullptr}});
    } else {
      failing.fail(-1001, "timed out");
    }
    open();
    ASSERT_TRUE(screen->isLoadMoreEnabled());
    screen->refresh();
    settle();
    EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{c.toast}));
    EXPECT_EQ(screen->dataArray.size(), 20u);
    EXPECT_EQ(screen->title(), "待接待(30)");
    // An error from the server turns load more off; a lost connection leaves it on, so the user
    // can still page afterwards.
    EXPECT_EQ(screen->isLoadMoreEnabled(), c.loadMoreAfter);
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(WaitCustomers, TheBadgeShowsCountsUpTo99) {
  struct Case {
    std::int32_t unread;
    bool shown;
    std::string text;
  };
  // One cell serves all the cases, as a table reuses its cells, so a state left from the row
  // before would be noticed.
  MZWaitCell cell;
  // Zero hides the badge, and counts above 99 stay at "99" with no plus sign: 100 and 1000 look
  // the same.
  for (const auto& c : std::vector<Case>{{0, false, ""}, {1, true, "1"}, {99, true, "99"}, {100, true, "99"}, {1000, true, "99"}}) {
    SCOPED_TRACE(c.unread);
    auto row = std::make_shared<MZUserMessageModel>();
    row->nickname = "刘女士";
    row->message_unread_count = c.unread;
    // Emptied first, so a text left by the case before cannot pass for this one's.
    cell.unreadLB->setText("");
    cell.setViewsByMessage(row);
    EXPECT_EQ(!cell.unreadLB->isHidden(), c.shown);
    if (c.shown) {
      EXPECT_EQ(cell.unreadLB->text(), c.text);
    }
    EXPECT_EQ(cell.nameLB->text(), "刘女士");
    // Still one button after the cell has been filled several times, so filling it replaces the
    // buttons instead of adding to them.
    ASSERT_EQ(cell.rightButtons.size(), 1u);
    EXPECT_EQ(cell.rightButtons[0].title, "删除");
    EXPECT_EQ(cell.rightButtons[0].width, 100);
  }
}

TEST_F(WaitCustomers, TheTitleAfterADeletion) {
  // The number drops by one and vanishes when it would reach zero: "待接待(1)" becomes "待接待". A title
  // without a number, or one with other words before it, comes back as it was, even if it ends in
  // a number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"待接待(5)", "待接待(4)"}, {"待接待(1)", "待接待"}, {"待接待", "待接待"}, {"别的标题(3)", "别的标题(3)"}};
  for (const auto& [before, after] : cases) EXPECT_EQ(Screen::titleAfterDelete(before), after) << before;
}

// Takes the swipe action through a cancel, a failed request and two deletions that go through, the
// last of which empties the list.
TEST_F(WaitCustomers, DeletingAsksThenRemovesTheRowEverywhere) {
  // The second row has its own register type and message id, so the parameters of the delete
  // request can be told apart from the defaults.
  http->on("GET", chatPath("wait/fans/list"))
      .json(ok({{"count", 2}, {"data_list", {waiting("a"), waiting("b", {{"register_type", "pelora"}, {"m_id", 812}})}}}));
  open();
  ASSERT_TRUE(screen->tableView->tapSwipeAction({0, 1}, "删除"));
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "确定要删除吗");
  // Cancelling must not reach the server, hence the empty request log.
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_TRUE(asked("wait/fans/delete").empty());

  // A failed deletion changes nothing and says nothing.
  http->on("GET", chatPath("wait/fans/delete")).json({{"code", 50001}, {"msg", "不行"}, {"data", nullptr}}).once();
  ASSERT_TRUE(screen->tableView->tapSwipeAction({0, 1}, "删除"));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  // The row leaves the screen after the server agrees and not before, so a failure has nothing to
  // put back.
  EXPECT_EQ(uids(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(screen->title(), "待接待(2)");
  EXPECT_TRUE(chattest::ChatTest::toasts.empty());

  // Not limited to one use: it answers the deletion of "b" and that of "a" after it.
  http->on("GET", chatPath("wait/fans/delete")).json(ok(json::array()));
  ASSERT_TRUE(screen->tableView->tapSwipeAction({0, 1}, "删除"));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(asked("wait/fans/delete").back(),
            (std::map<std::string, std::string>{{"uid", "b"}, {"fans_type", "pelora"}, {"m_id", "812"}}))
      << "the register type goes as text";
  EXPECT_EQ(uids(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(sharedUids(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(screen->title(), "待接待(1)");

  // "a" is now the one row left, at index 0. Deleting it takes the number out of the title and
  // brings up a placeholder whose text differs from the one after an empty first page.
  ASSERT_TRUE(screen->tableView->tapSwipeAction({0, 0}, "删除"));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_TRUE(uids().empty());
  EXPECT_TRUE(sharedUids().empty());
  EXPECT_EQ(screen->title(), "待接待");
  EXPECT_TRUE(ui::findByText(screen->view(), "没有任何客户哦～"));
}

// A push makes the screen show the shared list again, in place of the rows it had paged in itself.
TEST_F(WaitCustomers, APushedWaitingCustomerShowsTheSharedList) {
  http->on("GET", chatPath("wait/fans/list")).json(waitPage(20, "p1-", 25)).once();
  http->on("GET", chatPath("wait/fans/list")).json(waitPage(5, "p2-", 25)).once();
  open();
  more();
  ASSERT_EQ(screen->dataArray.size(), 25u);

  // "p1-3" is already in the shared list, so it moves to the front and the list stays at 20 rows.
  // The five rows of the second page go, and the title falls from 25 to 20.
  pushWaiting("p1-3");
  EXPECT_EQ(uids(), sharedUids()) << "the further rows leave the screen until it pages again";
  ASSERT_EQ(uids().size(), 20u);
  EXPECT_EQ(uids().front(), "p1-3");
  EXPECT_EQ(screen->dataArray.front()->message_unread_count, 2) << "the row's count plus one";
  EXPECT_EQ(screen->title(), "待接待(20)");
  EXPECT_TRUE(screen->isLoadMoreEnabled()) << "exactly 20 rows";
  EXPECT_EQ(screen->offset_wait, 40) << "a push does not page";

  // An unknown customer is added in front and makes 21 rows. Load more is on at exactly 20 rows
  // after a push, so it turns off here.
  pushWaiting("fresh");
  EXPECT_EQ(uids().front(), "fresh");
  EXPECT_EQ(screen->title(), "待接待(21)");
  EXPECT_FALSE(screen->isLoadMoreEnabled());
}

// The waiting rows are the unread lists' alone: a deletion takes its row out of them and leaves
// them the first page, whatever further pages the screen shows, so a later push shows the first
// page again as it does without a deletion. Before, the screen wrote its whole list over them.
TEST_F(WaitCustomers, ADeletionAfterPagingLeavesTheWaitingRowsTheirFirstPage) {
  http->on("GET", chatPath("wait/fans/list")).json(waitPage(20, "p1-", 25)).once();
  http->on("GET", chatPath("wait/fans/list")).json(waitPage(5, "p2-", 25)).once();
  http->on("GET", chatPath("wait/fans/delete")).json(ok(json::array()));
  open();
  more();
  ASSERT_EQ(screen->dataArray.size(), 25u);
  // Deletes "p1-0", which is in both lists: the screen goes from 25 rows to 24 and the shared list
  // from 20 to 19, now running from "p1-1" to "p1-19".
  ASSERT_TRUE(screen->tableView->tapSwipeAction({0, 0}, "删除"));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(screen->dataArray.size(), 24u) << "the screen keeps its further rows";
  const auto shared = sharedUids();
  ASSERT_EQ(shared.size(), 19u);
  EXPECT_EQ(shared.front(), "p1-1");
  EXPECT_EQ(shared.back(), "p1-19");

  pushWaiting("fresh");
  // The push shows the shared list: its 19 rows and the new one in front make 20.
  EXPECT_EQ(uids().size(), 20u);
  EXPECT_EQ(uids().front(), "fresh");
}

// Runs with the two listeners subscribed in either order, because a single callback slot would
// leave just the later one hearing the push.
TEST_F(WaitCustomers, TheInboxAndTheWaitingListBothHearAPushedCustomerWhicheverListenedLast) {
  for (const bool inboxFirst : {true, false}) {
    SCOPED_TRACE(inboxFirst ? "inbox first" : "waiting list first");
    // The empty page also replaces the shared list, so the customers pushed in the first round do
    // not show up in the second.
    http->on("GET", chatPath("wait/fans/list")).once().json(ok({{"count", 0}, {"data_list", json::array()}}));
    http->on("GET", chatPath("logging/status")).once().json(ok(false));
    // Declared before the inbox model, because the callback the model keeps writes into it by
    // reference.
    std::vector<bool> inboxHeard;
    auto inbox = MZCustomerViewModel::make();
    auto listen = [&] { inbox->startSocketAndAPNS([&](const MZCustomerViewModel::ListChange& change) { inboxHeard.push_back(change.waiting); }); };
    if (inboxFirst) listen();
    open();
    if (!inboxFirst) listen();

    pushWaiting("fresh");
    EXPECT_EQ(uids(), (std::vector<std::string>{"fresh"}));
    EXPECT_EQ(inboxHeard, (std::vector<bool>{true}));
    EXPECT_TRUE(inbox->isHaveWait);

    // The waiting list goes; the inbox still hears, and the list hears no more.
    nav->popToRootViewController(false);
    settle();
    // The weak pointer shows whether the screen is really destroyed once the stack and the fixture
    // have both let go of it. A subscription that held the screen would keep it alive and fail the
    // check.
    std::weak_ptr<Screen> gone = screen;
    screen.reset();
    settle();
    ASSERT_TRUE(gone.expired());
    pushWaiting("later");
    EXPECT_EQ(inboxHeard, (std::vector<bool>{true, true}));
    // The one subscriber left is the inbox. It goes when the model is reset, which also leaves the
    // next round without listeners from this one.
    EXPECT_EQ(MZSocketManager::sharedInstance()->conversationChanged.subscriberCount(), 1u);
    inbox.reset();
    EXPECT_EQ(MZSocketManager::sharedInstance()->conversationChanged.subscriberCount(), 0u) << "the inbox went too";
  }
}

// The notice carries a text and a uid, and puts the text into the row with that uid.
TEST_F(WaitCustomers, AReceptionNoticeRewritesTheMatchingRowOnly) {
  http->on("GET", chatPath("wait/fans/list")).json(ok({{"count", 2}, {"data_list", {waiting("a"), waiting("b")}}}));
  open();
  auto& notices = MZSocketManager::sharedInstance()->waitReceived;
  ASSERT_EQ(notices.subscriberCount(), 1u);
  // None of these three may change a row: a uid that is not in the list, an empty text and an
  // empty uid.
  notices.send({"王五接待了该客户", "nobody"});
  notices.send({"", "a"});
  notices.send({"王五接待了该客户", ""});
  EXPECT_EQ(screen->dataArray[0]->content, "你好");
  EXPECT_EQ(screen->dataArray[1]->content, "你好");

  // As the dispatcher hands it on: another admin received "b".
  MZSocketManager::sharedInstance()->receiveMessage({{"info_type", "receive_fans_notice"},
                                                     {"use_for", "mobile"},
                                                     {"uid", "b"},
                                                     {"operated_admin_id", 0},
                                                     {"receive_admin_id", json::array({5})},
                                                     {"content", {{"receive_other", "王五接待了该客户"}}},
                                                     {"fans_id", 11}});
  settle();
  EXPECT_EQ(screen->dataArray[0]->content, "你好");
  EXPECT_EQ(screen->dataArray[1]->content, "王五接待了该客户");
  // The cell is read from the table, so this checks that the row was drawn again and not just that
  // its data changed.
  auto cell = std::dynamic_pointer_cast<MZWaitCell>(screen->tableView->cellForRow({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->messageLB->text(), "王五接待了该客户");
}

// Opens the chat from a row, then takes both screens off the stack and sends events that the list
// used to listen to.
TEST_F(WaitCustomers, ATapTakesTheCustomerIntoTheChatAndLateEventsFindNoScreen) {
  http->on("GET", chatPath("wait/fans/list")).json(ok({{"count", 1}, {"data_list", {waiting("a")}}}));
  http->on("GET", chatPath("chat/dialogues")).json(page({}));
  http->on("GET", chatPath("chat/admin/list")).json(ok({{"admin_list", json::array()}}));
  open();
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  auto chat = std::dynamic_pointer_cast<MZChatViewController>(top());
  ASSERT_TRUE(chat);
  EXPECT_FALSE(chat->is_read);
  // Compares the pointers: the chat holds the same row object as the list, not a copy of it.
  EXPECT_EQ(chat->userMessage, screen->dataArray[0]);
  EXPECT_FALSE(chat->user);

  nav->popToRootViewController(false);
  settle();
  std::weak_ptr<Screen> gone = screen;
  // The test still holds the chat here, so the expired pointer below also shows that the chat does
  // not keep the list alive.
  screen.reset();
  settle();
  ASSERT_TRUE(gone.expired());
  // A screen that is gone no longer listens, and the events it heard go on to nobody.
  auto socket = MZSocketManager::sharedInstance();
  EXPECT_EQ(socket->waitReceived.subscriberCount(), 0u);
  // Sending with no subscribers has to do nothing. A handler still pointing at the destroyed list
  // would be called here.
  socket->waitReceived.send({"王五接待了该客户", "a"});
  socket->conversationChanged.send({std::make_shared<MZUserMessageModel>(), true});
}

}  // namespace
}  // namespace inboxtest
