// The inbox model against the scripted chat back end and the dispatcher's handlers: the store
// first then pages of 20, failed and empty pages, the row arithmetic of the three fixed rows,
// pushes, and quitting a reception by the swiped conversation's uid.
#include <gtest/gtest.h>

#include <future>

#include "account/MZShopSwitch.h"
#include "tests/support/ShopSwitchSupport.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/MZCustomerMessageCell.h"
#include "chat/screens/MZCustomerViewModel.h"
#include "chat/screens/MZWebOnlineCell.h"
#include "platform/net/FormRequestBuilder.h"
#include "service/MZServerConfig.h"
#include "tests/chat/screens/InboxTestSupport.h"

namespace inboxtest {
namespace {

using Model = MZCustomerViewModel;

// One recorded answer of a quit. Tests hold it in an optional, so "not answered yet" stays
// distinct from an answer without an error, where message is empty.
struct Completion {
  bool failed;
  std::optional<std::string> message;
};

// One answer of a page: where it came from, and the error when it failed.
struct Heard {
  PLReplyOrigin origin;
  std::optional<platform::Error> failure;
};

class InboxModel : public InboxTest {
 protected:
  void SetUp() override {
    InboxTest::SetUp();
    // The desktop-client status is scripted before the model is made, because making it asks for
    // that status. The answer false gives every test a model that starts without the desktop row.
    http->on("GET", chatPath("logging/status")).once().json({{"code", 0}, {"msg", ""}, {"data", false}});
    model = Model::make();
    mztest::settle();
  }
  // The completion writes into the caller's vector by reference, so that vector must outlive the
  // answers. The helpers below settle before they return for this reason.
  static PLCachedCompletion<Model::Page> hearing(std::vector<Heard>& heard) {
    return {[&heard](platform::Result<Model::Page> page, PLReplyOrigin origin) {
              heard.push_back({origin, page ? std::nullopt : std::optional<platform::Error>(page.error())});
            },
            "inbox page"};
  }
  // Returns the answers in the order they came: normally the stored copy's and then the server's
  // when fromServer is true, and the stored copy's alone when it is false.
  std::vector<Heard> reload(bool fromServer, bool clean) {
    std::vector<Heard> heard;
    model->reloadDataFromServer(fromServer, clean, hearing(heard));
    mztest::settle();
    return heard;
  }
  std::vector<Heard> more() {
    std::vector<Heard> heard;
    model->fetchCustomerMessagesInServiceWithResponse(hearing(heard));
    mztest::settle();
    return heard;
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> uids;
    for (const auto& c : model->customerMessages) uids.push_back(c->uid);
    return uids;
  }
  // The list as it stands is what reading every stored conversation again would give.
  void expectTheListAWholeReadGives() {
    // The second model is constructed directly instead of through make, and reads the same store.
    // Its list is compared right after the call without settling, so the cache read has to be
    // finished when it returns.
    auto fresh = std::make_shared<Model>();
    fresh->fetchCustomerMessagesInCacheWithResponse(nullptr);
    ASSERT_EQ(model->customerMessages.size(), fresh->customerMessages.size());
    for (std::size_t i = 0; i < fresh->customerMessages.size(); ++i) {
      const auto& mine = *model->customerMessages[i];
      const auto& read = *fresh->customerMessages[i];
      EXPECT_EQ(mine.uid, read.uid) << i;
      EXPECT_EQ(mine.content, read.content) << i;
      EXPECT_EQ(mine.created_time, read.created_time) << i;
      EXPECT_EQ(mine.message_unread_count, read.message_unread_count) << i;
    }
    // The offset is compared as well, since the next page is asked from it: a right list with a
    // wrong offset would skip or repeat conversations.
    EXPECT_EQ(model->offset_chat, fresh->offset_chat);
  }
  std::shared_ptr<Model> model;
};

TEST_F(InboxModel, TheStoreShowsFirstThenAFullFirstPageReplacesItAndTheStoreFollows) {
  // The times 100, 300 and 200 are out of order on purpose, so the expected old-b, old-c, old-a
  // can only come from sorting by time.
  storeConversations({conversation("old-a", 100), conversation("old-b", 300), conversation("old-c", 200)});
  http->on("GET", chatPath("chat/fans/list")).once().json(pageOf("p", 20));
  std::vector<std::vector<std::string>> seen;
  std::vector<bool> pageHasMore;
  // The list is copied inside the completion, so seen holds what a screen would show at the moment
  // of each answer and not merely the final state.
  model->reloadDataFromServer(true, true, {[&](platform::Result<Model::Page> page, PLReplyOrigin) {
                                             ASSERT_TRUE(page);
                                             seen.push_back(listed());
                                             pageHasMore.push_back(page->hasMore);
                                           },
                                           "inbox page"});
  mztest::settle();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"old-b", "old-c", "old-a"})) << "the store, newest first, at once";
  EXPECT_EQ(seen[1].size(), 20u);
  EXPECT_EQ(seen[1].front(), "p0");
  EXPECT_EQ(pageHasMore, (std::vector<bool>{false, true})) << "a full server page says more may follow";
  EXPECT_TRUE(model->canLoadMore);
  // Twenty entries came for a limit of 20, so the offset moves from 0 to 20 and another page may
  // be asked. The three rows of the cache read no longer count.
  EXPECT_EQ(model->offset_chat, 20);
  EXPECT_TRUE(MZSocketManager::sharedInstance()->storeFollowsServer());
  EXPECT_EQ(storedUids().size(), 20u) << "the store holds exactly the list";
  EXPECT_EQ(asked("chat/fans/list"), (std::vector<std::map<std::string, std::string>>{{{"limit", "20"}, {"offset", "0"}}}));
}

TEST_F(InboxModel, TheStoredCopyHoldsEveryValueOfTheRowsShownAsTheReplyGaveThem) {
  storeConversations({conversation("old-a", 100)});
  // The three conversations fill different optional fields, including an integer at 2^53 - 1 and
  // text with quotes, a backslash and a line break. They come with times 300, 200 and 250, so the
  // later comparison by index also needs the list and the stored read to agree on order.
  http->on("GET", chatPath("chat/fans/list"))
      .once()
      .json(page({conversation("full", 300, {{"avatar", "https://img.example/a.png"}, {"is_new", true}, {"menu_name", "售后"},
                                             {"weixin", "wx-1"}, {"account", "acc-1"}, {"message_unread_count", 3}}),
                  conversation("bare", 200, {{"comment", "老客户"}, {"fans_type", 7}, {"admin_id", 12}}),
                  conversation("later", 250, {{"m_id", 9007199254740991LL}, {"content", "🍵 \"引号\" \\ 换行\n"}})}));
  std::vector<json> shown;
  model->reloadDataFromServer(true, true, {[&](platform::Result<Model::Page> page, PLReplyOrigin origin) {
                                             ASSERT_TRUE(page);
                                             // The completion also runs for the stored copy;
                                             // skipping that answer keeps old-a out of the rows to
                                             // compare.
                                             if (origin != PLReplyOrigin::Server) return;
                                             for (const auto& c : model->customerMessages) shown.push_back(MZUserMessageModel::jsonModel().toJson(*c));
                                             // The screen reads a conversation at once: the store keeps the reply's count.
                                             model->customerMessages.front()->message_unread_count = 0;
                                           },
                                           "inbox page"});
  mztest::settle();
  ASSERT_EQ(shown.size(), 3u);
  auto fresh = std::make_shared<Model>();
  fresh->fetchCustomerMessagesInCacheWithResponse(nullptr);
  ASSERT_EQ(fresh->customerMessages.size(), shown.size()) << "the store holds exactly the rows shown";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Comparing the JSON form covers each field the model maps, so a field that is mapped but lost
    // on the way to the store shows up here.
    EXPECT_EQ(MZUserMessageModel::jsonModel().toJson(*fresh->customerMessages[i]), shown[i]) << i;
  }
  EXPECT_EQ(fresh->customerMessages.front()->message_unread_count, 3);
}

TEST_F(InboxModel, LaterPagesAppendNewConversationsKeepListedCopiesAndStopAfterAShortPage) {
  http->on("GET", chatPath("chat/fans/list")).once().json(pageOf("p", 20));
  reload(true, true);
  // Eighteen new conversations plus the repeated p3 make 19 entries, one short of the limit of 20.
  // The list therefore grows from 20 to 38, the offset goes from 20 to 40, and loading stops.
  auto second = pageOf("q", 18, 1767000000);
  // The server repeats a listed conversation with other news: the listed copy stays.
  second["data"]["data_list"].push_back(conversation("p3", 1767999999, {{"message_unread_count", 42}}));
  http->on("GET", chatPath("chat/fans/list")).once().json(second);
  const auto heard = more();
  ASSERT_EQ(heard.size(), 1u) << "a later page has no stored copy";
  EXPECT_EQ(heard[0].origin, PLReplyOrigin::Server);
  EXPECT_FALSE(heard[0].failure);
  EXPECT_EQ(model->customerMessages.size(), 38u);
  EXPECT_EQ(model->offset_chat, 40) << "grows by the page size, not by what was added";
  EXPECT_FALSE(model->canLoadMore) << "19 entries";
  const auto p3 = std::find_if(model->customerMessages.begin(), model->customerMessages.end(), [](auto& c) { return c->uid == "p3"; });
  ASSERT_NE(p3, model->customerMessages.end());
  // The count of 1 is the one p3 had on the first page; 42 here would mean that the repeated entry
  // had overwritten the listed copy.
  EXPECT_EQ((*p3)->message_unread_count, 1);
  EXPECT_EQ(asked("chat/fans/list").back(), (std::map<std::string, std::string>{{"limit", "20"}, {"offset", "20"}}));
  EXPECT_EQ(storedUids().size(), 38u);
}

TEST_F(InboxModel, AFailedPageAnswersItsErrorOnceAndChangesNothing) {
  storeConversations({conversation("old-a", 100)});
  // The request itself succeeds but its code is not 0, so the answer becomes an error that carries
  // the server's msg.
  http->on("GET", chatPath("chat/fans/list")).once().json({{"code", 3}, {"msg", "会话服务繁忙"}});
  const auto heard = reload(true, true);
  ASSERT_EQ(heard.size(), 2u) << "the store's answer, then the failure";
  EXPECT_EQ(heard[0].origin, PLReplyOrigin::Stored);
  EXPECT_FALSE(heard[0].failure);
  EXPECT_EQ(heard[1].origin, PLReplyOrigin::Server);
  ASSERT_TRUE(heard[1].failure);
  EXPECT_EQ(heard[1].failure->message, "会话服务繁忙");
  EXPECT_EQ(listed(), (std::vector<std::string>{"old-a"}));
  EXPECT_EQ(model->offset_chat, 1) << "the cache read's count stays";
  // A failed first page must not mark the store as following the server: the rows in it are still
  // the old ones.
  EXPECT_FALSE(MZSocketManager::sharedInstance()->storeFollowsServer());

  // This time the transport fails, not the server. The platform's error code has to come through
  // unchanged, and the list must stay as after the first failure.
  http->on("GET", chatPath("chat/fans/list")).once().fail(-1009, "offline");
  const auto offline = more();
  ASSERT_EQ(offline.size(), 1u);
  ASSERT_TRUE(offline[0].failure);
  EXPECT_EQ(offline[0].failure->code, -1009);
  EXPECT_EQ(listed(), (std::vector<std::string>{"old-a"}));

  const auto stored = reload(false, true);
  ASSERT_EQ(stored.size(), 1u) << "from the store alone, its answer is the whole answer";
  EXPECT_EQ(stored[0].origin, PLReplyOrigin::Stored);
}

// The page is asked before the stored copy is read; a request that cannot be built answers at
// once, and that answer still comes after the stored copy's.
TEST_F(InboxModel, APageThatCannotBeAskedAnswersAfterTheStoredCopy) {
  storeConversations({conversation("old-a", 100)});
  // Changes one field of a copy of the current configuration and sets it back, so the other
  // addresses stay valid. The ftp scheme is what makes the request builder refuse with kBadURL
  // before anything is sent.
  auto config = MZServerConfig::current();
  config.chatApiBase = "ftp://chat.example";
  MZServerConfig::set(config);
  const auto heard = reload(true, true);
  ASSERT_EQ(heard.size(), 2u) << "the store's answer, then the failure";
  EXPECT_EQ(heard[0].origin, PLReplyOrigin::Stored);
  EXPECT_FALSE(heard[0].failure);
  EXPECT_EQ(heard[1].origin, PLReplyOrigin::Server);
  ASSERT_TRUE(heard[1].failure);
  EXPECT_EQ(heard[1].failure->code, platform::FormRequestBuilder::kBadURL);
  EXPECT_EQ(listed(), (std::vector<std::string>{"old-a"}));
  EXPECT_EQ(model->offset_chat, 1);
}

TEST_F(InboxModel, AnEmptyFirstPageEmptiesTheListAndTheStoreEvenAfterACacheRead) {
  // The cache read first lists two conversations and counts them in the offset. The empty page has
  // to undo both, so the offset ends at 0 and not at 2.
  storeConversations({conversation("gone-a", 100), conversation("gone-b", 200)});
  http->on("GET", chatPath("chat/fans/list")).once().json(page({}));
  reload(true, true);
  EXPECT_TRUE(model->customerMessages.empty());
  EXPECT_TRUE(storedUids().empty()) << "conversations the server no longer has do not stay for good";
  EXPECT_EQ(model->offset_chat, 0);
  EXPECT_FALSE(model->canLoadMore);
}

TEST_F(InboxModel, RowsFollowTheThreeFixedRowsInEveryCombination) {
  http->on("GET", chatPath("chat/fans/list")).once().json(page({conversation("a", 200), conversation("b", 100)}));
  reload(true, true);
  auto table = std::make_shared<platform::TableView>(platform::Rect(0, 0, 320, 500));
  // Counts through the eight combinations, one bit for each fixed row. With flags 5 the desktop
  // row and the waiting row show: two fixed rows, then two conversations, four rows in all.
  for (int flags = 0; flags < 8; ++flags) {
    const bool web = flags & 1, links = flags & 2, wait = flags & 4;
    model->setIsWebOnline(web);
    model->isHideCustomerSetCell = !links;
    model->isHaveWait = wait;
    // Built in the order the rows must appear: desktop client, settings links, waiting customers,
    // then conversations. A hidden row leaves no gap, so those after it move up by one.
    std::vector<long> kinds;
    if (web) kinds.push_back(Model::kCellWebOnline);
    if (links) kinds.push_back(Model::kCellCustomSet);
    if (wait) kinds.push_back(Model::kCellWait);
    const long fixed = static_cast<long>(kinds.size());
    kinds.push_back(Model::kCellCustomer);
    kinds.push_back(Model::kCellCustomer);
    ASSERT_EQ(model->numberOfRows(*table, 0), fixed + 2) << flags;
    for (long row = 0; row < fixed + 2; ++row) {
      EXPECT_EQ(model->getCellTypeWithIndexPath({0, row}), kinds[static_cast<std::size_t>(row)]) << flags << " row " << row;
      // A fixed row has no conversation and gives null. Otherwise the list index is the row less
      // the fixed rows shown: with two of them, row 2 is "a" and row 3 is "b".
      const auto conversation = model->messageAtIndexPath({0, row});
      if (row < fixed) {
        EXPECT_FALSE(conversation) << flags << " row " << row;
      } else {
        ASSERT_TRUE(conversation);
        EXPECT_EQ(conversation->uid, row == fixed ? "a" : "b");
      }
    }
  }
  // This table is not in row order, so the loop below maps the index: row 0 is the desktop row
  // with 44, row 1 the links with 100, row 2 the waiting row with 65.
  const std::pair<long, double> heights[] = {{Model::kCellCustomSet, 100}, {Model::kCellWebOnline, 44}, {Model::kCellWait, 65}};
  model->setIsWebOnline(true);
  model->isHideCustomerSetCell = false;
  model->isHaveWait = true;
  for (long row = 0; row < 3; ++row) EXPECT_EQ(model->cellHeightAtIndexPath({0, row}), heights[row == 0 ? 1 : row == 1 ? 0 : 2].second);
  EXPECT_EQ(model->cellHeightAtIndexPath({0, 3}), 65);
}

// The model follows the dispatcher's stored conversation: the row as stored takes its place by
// time in the model's own list as the event comes, and the table hears that one move a turn later.
TEST_F(InboxModel, AStoredConversationTakesItsPlaceByTimeAndTheTableHearsTheMove) {
  // from is the row's index before the event in the list a, b; it is empty when the customer was
  // not listed, which tells the table to insert instead of move.
  struct Case {
    const char* name;
    std::string uid;
    std::vector<std::string> order;
    std::optional<std::size_t> from;
  };
  const std::vector<Case> cases = {
      {"second message of a customer", "b", {"b", "a"}, 1},
      {"the admin's own answer", "a", {"a", "b"}, 0},
      {"first message of a new customer", "c", {"c", "a", "b"}, std::nullopt},
  };
  auto listedRow = [](const std::string& uid, std::int32_t time) {
    auto r = std::make_shared<MZUserMessageModel>();
    r->uid = uid;
    r->created_time = time;
    return r;
  };
  // A dispatcher of the test's own, so the events the model hears through it are exactly those
  // sent below.
  auto dispatcher = std::make_shared<MZSocketManager>();
  std::vector<Model::ListChange> heard;
  model->listenTo(*dispatcher, [&](const Model::ListChange& change) { heard.push_back(change); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same two rows, put into the list directly. The offset is not reset
    // here, so the event has to bring it to the new size itself: 2, 2 and then 3.
    model->customerMessages.assign({listedRow("a", 2), listedRow("b", 1)});
    heard.clear();
    const auto stored = listedRow(c.uid, 10);  // newer than every listed conversation
    dispatcher->conversationChanged.send({stored, false});
    EXPECT_EQ(listed(), c.order) << "the list takes the row as the event comes";
    // Compares pointers, not values: the list takes over the very object the event carried and
    // drops the row it had for that uid.
    EXPECT_EQ(model->customerMessages.front(), stored) << "the row is the stored one";
    EXPECT_TRUE(heard.empty()) << "the table hears it in the next turn";
    mztest::settle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].from, c.from);
    EXPECT_EQ(heard[0].to, std::optional<std::size_t>(0));
    EXPECT_EQ(model->offset_chat, static_cast<std::int64_t>(c.order.size()));
  }
}

// A sent message and an opened conversation reach the list through the model, as a stored one does:
// the table hears the move, and the listed row is not changed behind the model's back.
TEST_F(InboxModel, ASentMessageAndAnOpenedConversationTakeTheirPlaceAndTheTableHearsThem) {
  auto listedRow = [](const std::string& uid, std::int32_t time, std::int32_t unread) {
    auto r = std::make_shared<MZUserMessageModel>();
    r->uid = uid;
    r->created_time = time;
    r->message_unread_count = unread;
    r->comment = "remark of " + uid;
    return r;
  };
  auto dispatcher = std::make_shared<MZSocketManager>();
  std::vector<Model::ListChange> heard;
  model->listenTo(*dispatcher, [&](const Model::ListChange& change) { heard.push_back(change); });
  model->customerMessages.assign({listedRow("a", 3, 0), listedRow("b", 2, 4), listedRow("c", 1, 0)});
  // Keeps the old row object alive, so the test can tell a replaced row from one that was written
  // in place.
  const auto listedB = model->customerMessages[1];
  auto& unread = MZMessageDataManager::sharedInstance();
  // The total matches b's four unread messages, so opening b has to take it down to 0.
  unread.setMessages_unread_chat(4);

  // The argument is a separate object with b's uid, not the listed row. The model can only learn
  // of the change by being told, and finds its own row by uid.
  unread.messageAddEmptyFromUser(*listedRow("b", 2, 4));
  EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b", "c"})) << "an opened conversation keeps its place";
  EXPECT_EQ(model->customerMessages[1]->message_unread_count, 0);
  EXPECT_EQ(listedB->message_unread_count, 4) << "the row the model listed is replaced, not written";
  EXPECT_EQ(unread.messages_unread_chat(), 0);
  mztest::settle();
  ASSERT_EQ(heard.size(), 1u);
  // Equal from and to mean the row is redrawn where it stands: reading a conversation does not
  // change its time, so it has no reason to move.
  EXPECT_EQ(heard[0].from, std::optional<std::size_t>(1));
  EXPECT_EQ(heard[0].to, std::optional<std::size_t>(1));

  heard.clear();
  // Only uid and content are set, without a time or a remark. The conversation still goes from
  // index 2 to the top, and fields the message does not carry come from the listed row.
  MZSocketMessageModel sent;
  sent.uid = "c";
  sent.content = "hello";
  unread.messageUpdateContent(sent);
  EXPECT_EQ(listed(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(model->customerMessages.front()->content, "hello");
  EXPECT_EQ(model->customerMessages.front()->comment, "remark of c") << "the listed remark stays";
  mztest::settle();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].from, std::optional<std::size_t>(2));
  EXPECT_EQ(heard[0].to, std::optional<std::size_t>(0));
}

// A shop switch leaves no row of the old shop: the model hears the unread lists' clearing, even with
// a stored change of the old shop not yet told to the tab, and the tab shows the list again.
TEST_F(InboxModel, AShopSwitchLeavesNoRowOfTheOldShopAndTheListStaysTheInbox) {
  http->on("GET", chatPath("chat/fans/list")).once().json(page({conversation("a", 300), conversation("b", 200)}));
  reload(true, true);
  auto dispatcher = std::make_shared<MZSocketManager>();
  std::vector<Model::ListChange> heard;
  model->listenTo(*dispatcher, [&](const Model::ListChange& change) { heard.push_back(change); });
  // An event with no row and the waiting flag set only raises isHaveWait; the list keeps its
  // order.
  dispatcher->conversationChanged.send({nullptr, true});  // a waiting customer of the old shop
  auto pushed = std::make_shared<MZUserMessageModel>();
  pushed->uid = "c";
  pushed->created_time = 400;
  // There is deliberately no settle after this. The model's list already holds "c", while the
  // tab's call is still pending when the shop switches.
  dispatcher->conversationChanged.send({pushed, false});  // told to the tab in the loop's next turn
  ASSERT_TRUE(model->isHaveWait);
  ASSERT_EQ(listed(), (std::vector<std::string>{"c", "a", "b"}));
  heard.clear();

  // Runs what follows a shop switch without touching the model directly, so the clearing has to
  // reach it through its own subscriptions.
  MZShopSwitchTesting::tellFollowers();
  mztest::settle();
  auto table = std::make_shared<platform::TableView>(platform::Rect(0, 0, 320, 500));
  const long rows = model->numberOfRows(*table, 0);
  // The expected count is worked out from the model's flags, because the fixed rows depend on
  // settings. With the desktop client offline and the links shown it is 1.
  EXPECT_EQ(rows, (model->isWebOnline() ? 1 : 0) + (model->isHideCustomerSetCell ? 0 : 1)) << "only the fixed rows of the new shop";
  for (long row = 0; row < rows; ++row) {
    EXPECT_NE(model->getCellTypeWithIndexPath({0, row}), Model::kCellWait) << row;
    EXPECT_FALSE(model->messageAtIndexPath({0, row})) << row;
  }
  EXPECT_EQ(model->offset_chat, 0) << "the next page is the new shop's first";
  ASSERT_FALSE(heard.empty());
  // An empty to stands for "show the whole list again". An index left from the old list would
  // point the table at a row that no longer exists.
  for (const auto& change : heard) EXPECT_FALSE(change.to) << "the tab shows the list again, never a move of a row that is gone";

  // The list is still the inbox: a message sent in the new shop takes its place in it.
  MZSocketMessageModel sent;
  sent.uid = "n";
  sent.content = "hi";
  MZMessageDataManager::sharedInstance().messageUpdateContent(sent);
  EXPECT_EQ(listed(), (std::vector<std::string>{"n"}));
}

TEST_F(InboxModel, QuitReleasesTheSwipedConversationEvenWhenTheListMovedMeanwhile) {
  http->on("GET", chatPath("chat/fans/list")).once().json(page({conversation("a", 300), conversation("b", 200), conversation("c", 100)}));
  reload(true, true);
  // With the links hidden, the desktop client offline and nobody waiting there is no fixed row, so
  // table row 1 is list index 1, conversation "b".
  model->isHideCustomerSetCell = true;
  auto table = std::make_shared<platform::TableView>(platform::Rect(0, 0, 320, 500));
  table->registerCell(MZCustomerMessageCell::kIdentifier, [](const std::string& id) { return std::make_shared<MZCustomerMessageCell>(id); });
  table->setDataSource(model);
  table->reloadData();
  std::optional<Model::CellOperate> operate;
  auto subscription = model->cellOperateSignal().subscribe([&](const std::optional<Model::CellOperate>& v) { operate = v; });
  auto actions = model->swipeActionsForRow(*table, {0, 1});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].title, "退出接待");
  // The action only announces the operation and the uid through the signal. The release is asked
  // further down with exitReceiveWithUid, which leaves time for the list to change in between.
  actions[0].handler(actions[0], {0, 1});
  ASSERT_TRUE(operate);
  EXPECT_EQ(operate->operate, Model::kOperateQuit);
  EXPECT_EQ(operate->uid, "b");

  // A push re-sorts the list before "确定": row 1 now holds another conversation.
  auto dispatcher = std::make_shared<MZSocketManager>();
  model->listenTo(*dispatcher, nullptr);
  // A copy is changed, not the listed row, so the move comes from the event alone. Time 400 beats
  // 300 and 200, so a, b, c becomes c, a, b.
  auto pushed = std::make_shared<MZUserMessageModel>(*model->customerMessages[2]);
  pushed->created_time = 400;
  dispatcher->conversationChanged.send({pushed, false});
  ASSERT_EQ(model->customerMessages[1]->uid, "a");
  http->on("GET", chatPath("fans/release")).once().json({{"code", 0}, {"msg", ""}, {"data", json::object()}});
  std::optional<Completion> done;
  // The uid "b" was kept from the swipe and is now at index 2. Quitting by the swiped row number 1
  // would release "a" instead.
  model->exitReceiveWithUid(operate->uid, {[&](platform::Result<void> answer) {
                                             done = Completion{!answer, answer ? std::nullopt : std::optional<std::string>(answer.error().message)};
                                           },
                                           "quit"});
  mztest::settle();
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->failed);
  EXPECT_EQ(listed(), (std::vector<std::string>{"c", "a"}));
  // The caller passes the uid alone; the model adds the conversation's fans_type and m_id to the
  // request.
  EXPECT_EQ(asked("fans/release"),
            (std::vector<std::map<std::string, std::string>>{{{"uid", "b"}, {"fans_type", "weixin"}, {"m_id", "500"}}}));
  // "b" has to leave the store as well as the list, or the next cache read would bring it back.
  EXPECT_EQ(storedUids(), (std::vector<std::string>{"a", "c"}));
  subscription();

  // A refused quit leaves "a" in the list, and the completion gets the model's own text in place
  // of the server's msg.
  http->on("GET", chatPath("fans/release")).once().json({{"code", 7}, {"msg", "已经退出"}});
  std::optional<Completion> refused;
  model->exitReceiveWithUid("a", {[&](platform::Result<void> done) {
                                   refused = Completion{!done, done ? std::nullopt : std::optional<std::string>(done.error().message)};
                                 },
                                 "quit"});
  mztest::settle();
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->failed);
  EXPECT_EQ(refused->message, "服务器请求错误") << "always the fixed text";
  EXPECT_EQ(listed(), (std::vector<std::string>{"c", "a"}));
}

TEST_F(InboxModel, DispatcherEventsMarkTheWaitingRowRereadTheStoreAndFollowTheDesktopClient) {
  http->on("GET", chatPath("chat/fans/list")).once().json(page({conversation("a", 300)}));
  reload(true, true);
  std::vector<bool> values;
  // This listens to the shared dispatcher, so events sent on sharedInstance() below reach the
  // model.
  model->startSocketAndAPNS([&](const Model::ListChange& change) { values.push_back(change.waiting); });
  auto socket = MZSocketManager::sharedInstance();
  std::vector<bool> online;
  // Subscribing delivers the current value at once, which is why the expected values begin with a
  // false that nobody sent.
  auto subscription = model->webOnlineSignal().subscribe([&](const bool& v) { online.push_back(v); });

  socket->conversationChanged.send({nullptr, true});
  EXPECT_TRUE(model->isHaveWait);
  EXPECT_EQ(listed(), (std::vector<std::string>{"a"}));
  // Writes to the store without an event, so the model does not know of the new conversation yet.
  // The next event has neither a row nor the waiting flag, which makes the model read the store
  // again.
  storeConversations({conversation("pushed", 400)});
  socket->conversationChanged.send({nullptr, false});
  mztest::settle();
  EXPECT_EQ(listed(), (std::vector<std::string>{"pushed", "a"})) << "the list is read again from the store";
  EXPECT_EQ(values, (std::vector<bool>{true, false}));

  socket->webOnline.send(true);
  socket->webOnline.send(false);
  EXPECT_EQ(online, (std::vector<bool>{false, true, false}));
  subscription();
}

TEST_F(InboxModel, APushedConversationChangesOnlyItsRowAndTheListIsWhatAFullReadGives) {
  http->on("GET", chatPath("chat/fans/list"))
      .once()
      .json(page({conversation("a", 1767225900), conversation("b", 1767225800), conversation("c", 1767225700)}));
  reload(true, true);
  std::vector<Model::ListChange> heard;
  model->startSocketAndAPNS([&](const Model::ListChange& change) { heard.push_back(change); });
  auto socket = MZSocketManager::sharedInstance();
  struct Push {
    const char* what;
    std::string uid;
    std::int32_t time;
    json changes;
    std::optional<std::size_t> from;  // the table's one move
    std::size_t to;
  };
  // The pushes build on each other, starting from a, b, c. They give c, a, b, then d, c, a, b,
  // then d, c, b, a, then b, d, c, a. In the third, "a" falls to time ...750, below b's ...800,
  // and to is counted after its removal: index 3.
  const std::vector<Push> pushes = {
      {"a listed customer writes: to the top", "c", 1767226000, json::object(), 2, 0},
      {"a customer new to the inbox", "d", 1767226100, json::object(), std::nullopt, 0},
      {"an older message: its place by time", "a", 1767225750, json::object(), 2, 3},
      {"my own answer: no unread", "b", 1767226200, {{"admin_id", chattest::kMe}, {"transmit", "out"}}, 2, 0},
  };
  // A fresh id for each push keeps it from passing for a repeat. The content is built before the
  // increment, so the first push says 900 and carries id 901.
  std::int64_t id = 900;
  for (const auto& p : pushes) {
    SCOPED_TRACE(p.what);
    json changes = p.changes;
    changes["created_time"] = p.time;
    changes["content"] = std::string("第") + std::to_string(id) + "条";
    heard.clear();
    // Goes in where the socket's messages arrive, so the path through the store to the list is
    // tested and not just the model's handler.
    socket->receiveMessage(chattest::messageBody(p.uid, ++id, changes));
    mztest::settle();
    // Checked after each push, so a step that leaves the list and the store apart is named by its
    // trace and not hidden by a later push.
    expectTheListAWholeReadGives();
    ASSERT_EQ(heard.size(), 1u) << "the inbox changes once";
    EXPECT_FALSE(heard[0].waiting);
    EXPECT_EQ(heard[0].from, p.from);
    EXPECT_EQ(heard[0].to, p.to);
  }
  EXPECT_EQ(listed(), (std::vector<std::string>{"b", "d", "c", "a"}));
}

// The events the store saved together reach the inbox in one turn of the loop: one read of their
// rows and one call of the tab's handler, whatever the number of lines.
TEST_F(InboxModel, ABurstOfPushesIsTakenWithOneReadAndOneReloadPerSave) {
  http->on("GET", chatPath("chat/fans/list"))
      .once()
      .json(page({conversation("a", 1767225900), conversation("b", 1767225800), conversation("c", 1767225700)}));
  reload(true, true);
  std::vector<bool> values;
  model->startSocketAndAPNS([&](const Model::ListChange& change) { values.push_back(change.waiting); });
  auto socket = MZSocketManager::sharedInstance();
  std::promise<void> open;
  // Holds the socket's queue on a gate, so the 60 messages below pile up behind it and are handled
  // as one batch. The shared future makes the lambda copyable.
  socket->queue().async([gate = open.get_future().share()] { gate.wait(); });
  const std::vector<std::string> customers = {"c", "e", "a", "d", "b"};
  // The five customers take turns, and each message is a second newer than the last. The final
  // round, 55 to 59, is c, e, a, d, b, so newest first the list reads b, d, a, e, c.
  for (int i = 0; i < 60; ++i) {
    socket->receiveMessage(chattest::messageBody(customers[static_cast<std::size_t>(i) % customers.size()], 900 + i,
                                                 {{"created_time", 1767226000 + i}, {"content", "第" + std::to_string(i) + "条"}}));
  }
  // The gate has to open before settling, since the queue cannot run dry while its first task
  // waits.
  open.set_value();
  mztest::settle();
  EXPECT_EQ(values, std::vector<bool>{false}) << "one call for the whole batch";
  EXPECT_EQ(listed(), (std::vector<std::string>{"b", "d", "a", "e", "c"}));
  expectTheListAWholeReadGives();
}

TEST_F(InboxModel, TheWaitingCheckAndTheDesktopClientQuestion) {
  // Three answers for the same path are used in order: one customer waiting, a refusal, and nobody
  // waiting.
  http->on("GET", chatPath("wait/fans/list")).once().json({{"code", 0}, {"msg", ""}, {"data", {{"count", 1}, {"data_list", {conversation("w", 1, {{"type", "wait"}})}}}}});
  http->on("GET", chatPath("wait/fans/list")).once().json({{"code", 5}, {"msg", "忙"}});
  http->on("GET", chatPath("wait/fans/list")).once().json({{"code", 0}, {"msg", ""}, {"data", {{"count", 0}, {"data_list", json::array()}}}});
  std::vector<bool> answers;
  for (int i = 0; i < 3; ++i) {
    // The answer and the flag part ways on failure: the second check answers false while
    // isHaveWait stays true from the first. Only the third, successful and empty, clears the flag.
    model->fetchWaitCustomerWithResponse([&](bool waiting) { answers.push_back(waiting); });
    mztest::settle();
    if (i == 1) {
      EXPECT_TRUE(model->isHaveWait) << "a failed check keeps the flag";
    }
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(model->isHaveWait);
  // One entry is enough to know whether anybody waits, so the limit is 1 and not a full page of
  // 20.
  EXPECT_EQ(asked("wait/fans/list").front(), (std::map<std::string, std::string>{{"limit", "1"}, {"offset", "0"}}));

  // The status scripted in SetUp was used up by the fixture's model, so a second model needs its
  // own answer. It is true here, which turns the desktop row and its notice on.
  http->on("GET", chatPath("logging/status")).once().json({{"code", 0}, {"msg", ""}, {"data", true}});
  auto online = Model::make();
  mztest::settle();
  EXPECT_TRUE(online->isWebOnline());
  EXPECT_EQ(online->webOnlineNotice(), "桌面客服已登录（手机通知已开启）");
}

}  // namespace
}  // namespace inboxtest
