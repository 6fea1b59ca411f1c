// The chat screen's history and arrivals: the merge of the first server page into the stored rows,
// the offer of older messages, older pages from the store and then from the back end with the
// reading position kept, arrivals with duplicates dropped, notices, the unread settlement and
// the conversation row written on leaving.
#include <gtest/gtest.h>

#include "chat/CoreDataManagerMessage.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSKMessageReceiveModel.h"
#include "chat/MZSocketManager.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZCustomerViewModel.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

using nlohmann::json;

MZSocketMessageModel stored(std::int64_t id, std::int32_t time, const std::string& transmit = "in") {
  MZSocketMessageModel m;
  m.m_id = id;
  m.uid = "buyer-1";
  m.register_type = "weixin";
  m.created_time = time;
  m.nickname = "陈小姐";
  m.content = "第" + std::to_string(id) + "条";
  m.message_type = "text";
  m.transmit = transmit;
  return m;
}

json wire(const MZSocketMessageModel& m) {
  return {{"m_id", m.m_id},         {"fans_id", 1},          {"uid", m.uid},           {"register_type", m.register_type},
          {"is_autoreply", 0},      {"is_star", 0},          {"created_time", m.created_time}, {"nickname", m.nickname},
          {"content", m.content},   {"message_type", "text"}, {"resource_url", ""},    {"memo", ""},
          {"transmit", m.transmit}, {"manager_id", 0},       {"manager_nickname", ""}, {"news_list", json::array()}};
}

json page(const std::vector<MZSocketMessageModel>& list, std::int32_t marked = 0) {
  json rows = json::array();
  for (const auto& m : list) rows.push_back(wire(m));
  return {{"code", 0}, {"msg", ""}, {"data", {{"marked_count", marked}, {"data_list", rows}}}};
}

std::vector<std::int64_t> shownIds(const MZChatViewController& chat) {
  std::vector<std::int64_t> ids;
  for (const auto& row : chat.items) {
    if (row->getCellType() != MZBubbleCellModel::kTimeRow) ids.push_back(row->message->m_id);
  }
  return ids;
}

class ChatHistoryTest : public chattest::ChatTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    showNavigationStack();
  }
  static std::shared_ptr<MZUserMessageModel> row(std::int32_t unread, const std::string& type = "chat") {
    auto m = std::make_shared<MZUserMessageModel>();
    m->uid = "buyer-1";
    m->nickname = "陈小姐";
    m->register_type = "weixin";
    m->message_unread_count = unread;
    m->type = type;
    return m;
  }
  // Stores a page as the back end once gave it, so the screen finds it on opening.
  void storeHistory(const std::vector<MZSocketMessageModel>& list) {
    bool done = false;
    CoreDataManagerMessage::saveMessageArray(list, std::nullopt, {[&](auto) { done = true; }, "stored"});
    ASSERT_TRUE(waitFor([&] { return done; }));
  }
  std::shared_ptr<MZChatViewController> open(std::shared_ptr<MZUserMessageModel> conversation) {
    auto chat = std::make_shared<MZChatViewController>();
    chat->userMessage = std::move(conversation);
    chat->is_read = true;
    // The admins button asks once per opening.
    if (!adminsStubbed) http->on("GET", inboxtest::chatPath("chat/admin/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", nlohmann::json::array()}}}});
    adminsStubbed = true;
    push(chat);
    return chat;
  }
  bool adminsStubbed = false;
  static std::shared_ptr<MZSKMessageReceiveModel> arrival(std::int64_t id, std::int32_t time) {
    auto m = std::make_shared<MZSKMessageReceiveModel>();
    m->m_id = id;
    m->uid = "buyer-1";
    m->register_type = "weixin";
    m->created_time = time;
    m->content = "在吗";
    m->message_type = "text";
    m->transmit = "in";
    return m;
  }
};

TEST_F(ChatHistoryTest, TheFirstServerPageMergesWithTheStoredRows) {
  const std::vector<MZSocketMessageModel> cached{stored(10, 1000), stored(9, 990), stored(8, 980)};
  struct Case {
    const char* name;
    std::vector<MZSocketMessageModel> server;
    bool changed;
    std::vector<std::int64_t> shown;  // oldest first
  };
  const std::vector<Case> cases{
      {"the same messages", {stored(10, 1000), stored(9, 990), stored(8, 980)}, false, {8, 9, 10}},
      {"two newer ones", {stored(12, 1020), stored(11, 1010), stored(10, 1000), stored(9, 990), stored(8, 980)}, true,
       {8, 9, 10, 11, 12}},
      {"older ones past the oldest stored", {stored(10, 1000), stored(9, 990), stored(8, 980), stored(7, 970)}, true,
       {7, 8, 9, 10}},
      {"the newest stored one missing", {stored(12, 1020), stored(11, 1010), stored(7, 970)}, true, {7, 11, 12}},
      {"an empty page", {}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chat = std::make_shared<MZChatViewController>();
    chat->uid = "buyer-1";
    chat->firstCachedMessageArray = cached;
    chat->items = MZBubbleCellModel::getBubbleArrayFromDialogList(cached, {}, {}).items;
    EXPECT_EQ(chat->handleInitRemoteMessage(c.server), c.changed);
    EXPECT_EQ(shownIds(*chat), c.shown);
  }
}

TEST_F(ChatHistoryTest, OpeningShowsTheStoreFirstThenTheServersPage) {
  storeHistory({stored(10, 1000), stored(9, 990)});
  http->on("GET", inboxtest::chatPath("chat/dialogues")).json(page({stored(11, 1010), stored(10, 1000), stored(9, 990)}));
  auto chat = open(row(0));
  ASSERT_TRUE(waitFor([&] { return shownIds(*chat).size() == 3; }));
  EXPECT_EQ(shownIds(*chat), (std::vector<std::int64_t>{9, 10, 11}));
  EXPECT_EQ(chat->firstCachedMessageArray.size(), 2u);
  // The next server page starts below the oldest shown message, ten at a time.
  EXPECT_EQ(chat->m_id, 9);
  EXPECT_EQ(chat->limit, 10);
  ASSERT_TRUE(waitFor([&] { return chat->messageStatus.has_value(); }));
}

TEST_F(ChatHistoryTest, OlderMessagesAreOfferedOnlyBeyondTheLeastFirstPage) {
  // Ten unread or fewer: a first page of more than two messages offers older ones.
  for (const std::size_t count : {std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE(count);
    std::vector<MZSocketMessageModel> list;
    for (std::size_t i = 0; i < count; ++i) list.push_back(stored(static_cast<std::int64_t>(100 - i), 1000 - static_cast<std::int32_t>(i)));
    http->on("GET", inboxtest::chatPath("chat/dialogues")).json(page(list)).once();
    auto chat = open(row(0));
    ASSERT_TRUE(waitFor([&] { return shownIds(*chat).size() == count; }));
    EXPECT_EQ(chat->canLoadMore(), count > 2);
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(ChatHistoryTest, OlderPagesComeFromTheStoreThenFromTheBackEnd) {
  // Twelve stored messages: the screen shows the newest ten, the store has two more.
  std::vector<MZSocketMessageModel> all;
  for (std::int64_t id = 112; id >= 101; --id) all.push_back(stored(id, static_cast<std::int32_t>(id * 10)));
  storeHistory(all);
  const std::vector<MZSocketMessageModel> first(all.begin(), all.begin() + 10);
  http->on("GET", inboxtest::chatPath("chat/dialogues")).json(page(first)).once();
  auto chat = open(row(0));
  ASSERT_TRUE(waitFor([&] { return chat->messageStatus.has_value() && shownIds(*chat).size() == 10; }));
  ASSERT_TRUE(chat->canLoadMore());
  auto table = chat->chatTable.lock();
  ASSERT_TRUE(table);
  table->setContentOffset(platform::Point(0, 40));
  const auto requests = http->requests().size();
  const auto rowsBefore = chat->items.size();
  chat->loadMoreData();
  ASSERT_TRUE(waitFor([&] { return shownIds(*chat).size() == 12; }));
  EXPECT_EQ(http->requests().size(), requests) << "the store answered";
  EXPECT_EQ(shownIds(*chat).front(), 101);
  // The rows on screen stay where they were: the offset moved by the heights of the rows added above.
  double added = 0;
  for (std::size_t i = 0; i < chat->items.size() - rowsBefore; ++i) added = std::trunc(added + chat->items[i]->getCellHeight());
  EXPECT_GT(added, 0);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 40 + added);

  // The store's run ends there: the next page is asked of the back end below the oldest shown.
  http->on("GET", inboxtest::chatPath("chat/dialogues")).json(page({stored(100, 1000), stored(99, 990)}));
  chat->loadMoreData();
  ASSERT_TRUE(waitFor([&] { return shownIds(*chat).size() == 14; }));
  const auto sent = http->requests().back().parameters();
  EXPECT_EQ(sent.at("m_id"), "101");
  EXPECT_EQ(sent.at("limit"), "10");
  EXPECT_EQ(sent.count("mark_all"), 0u);
  EXPECT_EQ(shownIds(*chat).front(), 99);
}

TEST_F(ChatHistoryTest, ArrivalsAreAddedOnceWithATimeRowAfterASilence) {
  http->on("GET", inboxtest::chatPath("chat/dialogues")).json(page({stored(10, 1000)}));
  auto chat = open(row(0));
  ASSERT_TRUE(waitFor([&] { return shownIds(*chat).size() == 1; }));
  const auto rowsBefore = chat->items.size();
  chat->receive(arrival(11, 1300));  // 300 s: no time row
  EXPECT_EQ(chat->items.size(), rowsBefore + 1);
  chat->receive(arrival(12, 1601));  // 301 s: a time row first
  EXPECT_EQ(chat->items.size(), rowsBefore + 3);
  chat->receive(arrival(12, 1601));  // already shown
  EXPECT_EQ(chat->items.size(), rowsBefore + 3);
  EXPECT_EQ(shownIds(*chat), (std::vector<std::int64_t>{10, 11, 12}));
  EXPECT_TRUE(chat->has_newMessage);
  auto table = chat->chatTable.lock();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->numberOfRows(0), static_cast<long>(chat->items.size()));
  // A news message without articles reads as a picture-and-text mark.
  auto news = arrival(13, 1602);
  news->message_type = "news";
  chat->receive(news);
  EXPECT_EQ(chat->items.back()->message->content, "【图文】");
}

TEST_F(ChatHistoryTest, NoticesAboutThisConversationByAnotherAdminAreShown) {
  http->on("GET", inboxtest::chatPath("chat/dialogues")).json(page({stored(10, 1000)}));
  auto chat = open(row(0));
  ASSERT_TRUE(waitFor([&] { return shownIds(*chat).size() == 1; }));
  chattest::ChatTest::toasts.clear();
  chat->receive(json{{"uid", "buyer-1"}, {"content", "客户已转给小李"}, {"release_admin_id", 99}, {"info_type", "release_fans_notice"}});
  chat->receive(json{{"uid", "buyer-1"}, {"content", "自己释放"}, {"release_admin_id", chattest::kMe}});
  chat->receive(json{{"uid", "buyer-2"}, {"content", "别人的客户"}});
  chat->receive(json{{"uid", "buyer-1"}, {"content", "不提示"}, {"info_type", "release_own_fans_notice"}});
  chat->receive(json("对方已下线"));
  EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"客户已转给小李", "对方已下线"}));
}

TEST_F(ChatHistoryTest, TheUnreadTotalIsSettledButNeverBelowZero) {
  struct Case {
    const char* name;
    std::int32_t rowUnread;
    std::string rowType;
    std::int32_t marked;
    std::int64_t totalBefore, totalAfter;
    std::int32_t rowUnreadAfter;
  };
  for (const auto& c : std::vector<Case>{{"the row's count", 5, "chat", 0, 8, 3, 0},
                                         {"more than the total", 5, "own", 0, 3, 0, 0},
                                         {"the reply's mark", 0, "chat", 4, 6, 2, 0},
                                         {"a mark beyond the total", 2, "wait", 7, 1, 0, 0}}) {
    SCOPED_TRACE(c.name);
    MZMessageDataManager::sharedInstance().setMessages_unread_chat(c.totalBefore);
    http->on("GET", inboxtest::chatPath("chat/dialogues")).json(page({stored(10, 1000)}, c.marked)).once();
    auto conversation = row(c.rowUnread, c.rowType);
    auto chat = open(conversation);
    ASSERT_TRUE(waitFor([&] { return shownIds(*chat).size() == 1; }));
    EXPECT_EQ(MZMessageDataManager::sharedInstance().messages_unread_chat(), c.totalAfter);
    EXPECT_EQ(conversation->message_unread_count, c.rowUnreadAfter);
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(ChatHistoryTest, LeavingHandsTheConversationBack) {
  http->on("GET", inboxtest::chatPath("chat/dialogues")).json(page({stored(10, 1000)}));
  // The conversation as the inbox lists it, opened from there.
  http->on("GET", inboxtest::chatPath("logging/status")).once().json({{"code", 0}, {"msg", ""}, {"data", false}});
  inboxtest::InboxTest::storeConversations(
      {inboxtest::conversation("buyer-1", 900, {{"content", "旧的"}, {"nickname", "陈小姐"}, {"message_unread_count", 0}})});
  auto inbox = MZCustomerViewModel::make();
  inbox->fetchCustomerMessagesInCacheWithResponse(nullptr);
  ASSERT_EQ(inbox->customerMessages.size(), 1u);
  auto conversation = inbox->customerMessages.front();
  auto chat = open(conversation);
  ASSERT_TRUE(waitFor([&] { return shownIds(*chat).size() == 1; }));
  EXPECT_EQ(MZSocketManager::sharedInstance()->openConversation(), "buyer-1");
  chat->receive(arrival(11, 1010));
  nav->popToRootViewController(false);
    settle();
  EXPECT_EQ(MZSocketManager::sharedInstance()->openConversation(), "");
  const auto& rows = inbox->customerMessages;
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front()->content, "在吗");
}

}  // namespace
