#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "account/APNSManager.h"
#include "chat/MZUnreadBadge.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketMessageModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Records what the badge was told, in order.
struct RecordingBadge : MZUnreadBadge {
  std::vector<bool> flags;
  int notifications = 0;
  void setHasMessageNotification(bool hasMessage) override { flags.push_back(hasMessage); }
  void notifyUnreadChanges() override { ++notifications; }
};

std::shared_ptr<MZUserMessageModel> row(const std::string& uid, std::int32_t unread = 0, const std::string& type = "own") {
  auto r = std::make_shared<MZUserMessageModel>();
  r->uid = uid;
  r->message_unread_count = unread;
  r->type = type;
  r->comment = "remark of " + uid;
  return r;
}

std::vector<std::string> uids(const MZMessageDataManager::Rows& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r->uid);
  return out;
}

class MessageDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.setBadge(badge);
    // The inbox's list, as the inbox model hands it over.
    chat = std::make_shared<MZConversationList>(MZMessageDataManager::Rows{row("a", 2), row("b", 0)});
    manager.setInbox(chat);
    // The list follows what the manager tells, as the inbox's model does.
    heard = manager.listedConversationChanged.subscribe([list = std::weak_ptr(chat)](const MZMessageDataManager::Row& r) {
      if (auto shown = list.lock()) shown->place(r);
    });
    forgotten = manager.cleared.subscribe([list = std::weak_ptr(chat)](const MZMessageDataManager::Cleared&) {
      if (auto shown = list.lock()) shown->clear();
    });
    manager.waitingPageRead({row("w", 2, "wait")});
    manager.setMessages_unread_chat(2);
    manager.setMessages_unread_wait(2);
  }
  MZMessageDataManager& manager = MZMessageDataManager::sharedInstance();
  std::shared_ptr<MZConversationList> chat;
  std::shared_ptr<RecordingBadge> badge = std::make_shared<RecordingBadge>();
  platform::Signal<MZMessageDataManager::Row>::Disposable heard;
  platform::Signal<MZMessageDataManager::Cleared>::Disposable forgotten;
};

// The inbox's model places the stored row (its own tests); here the total follows the stored count.
TEST_F(MessageDataManagerTest, ArrivalsLeaveTheListsAloneAndTheStoredCountSetsTheTotal) {
  struct Case {
    const char* name;
    std::string uid;
    std::int32_t stored;  // the count the dispatcher saved
    std::int32_t before;  // the count it replaced
    std::int64_t total;
  };
  const std::vector<Case> cases = {
      {"second message of a customer", "b", 1, 0, 3},
      {"the admin's own answer", "a", 0, 2, 0},
      {"first message of a new customer", "c", 1, 0, 3},
      {"a count the total never held", "a", 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto arrived = row(c.uid, 1);
    arrived->comment = "";
    manager.messageChatReceive(arrived);
    EXPECT_EQ(uids(chat->rows()), (std::vector<std::string>{"a", "b"})) << "the inbox changes once, when the store has it";
    EXPECT_EQ(arrived->comment, "") << "the store, not the inbox's copy, fills the row";
    EXPECT_EQ(arrived->message_unread_count, 1) << "counted once, by the store";
    EXPECT_EQ(manager.messages_unread_chat(), 2);

    manager.takeStoredCount(row(c.uid, c.stored), c.before);
    EXPECT_EQ(uids(chat->rows()), (std::vector<std::string>{"a", "b"})) << "the inbox's model places the row";
    EXPECT_EQ(manager.messages_unread_chat(), c.total);
  }
}

TEST_F(MessageDataManagerTest, WaitingCustomersCountAlwaysAndLeaveWithTheirCount) {
  manager.messageChatReceive(row("w", 1, "wait"));
  manager.messageChatReceive(row("x", 1, "wait"));
  EXPECT_EQ(uids(*manager.waitingRows()), (std::vector<std::string>{"x", "w"}));
  EXPECT_EQ(manager.waitingRows()->back()->message_unread_count, 3);
  EXPECT_EQ(manager.messages_unread_wait(), 4);

  auto leaving = manager.waitingRows()->back();
  manager.deleteWaitFans(false, "w");
  EXPECT_EQ(manager.messages_unread_wait(), 1);
  EXPECT_EQ(leaving->type, "other");
  manager.deleteWaitFans(false, "nobody");
  EXPECT_EQ(manager.messages_unread_wait(), 1);
  manager.deleteWaitFans(true, "");
  EXPECT_TRUE(manager.waitingRows()->empty());
  EXPECT_EQ(manager.messages_unread_wait(), 0);
}

// A waiting customer's count is counted on within bounds: from none when the server's was below 0,
// and no further than the most a count holds (before, that one overflowed).
TEST_F(MessageDataManagerTest, AWaitingCustomersCountStaysWithinBounds) {
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
                                                                    {-5, 1}};
  for (const auto& [listed, after] : cases) {
    SCOPED_TRACE(listed);
    manager.waitingPageRead({row("w", listed, "wait")});
    manager.messageChatReceive(row("w", 1, "wait"));
    EXPECT_EQ(manager.waitingRows()->front()->message_unread_count, after);
  }
}

TEST_F(MessageDataManagerTest, OpeningAndSendingAndTheBadge) {
  chat->front()->message_unread_count = 3;
  manager.setMessages_unread_chat(3);
  manager.setMessages_unread_wait(0);
  badge->flags.clear();
  manager.messageAddEmptyFromUser(*row("a"));
  EXPECT_EQ(manager.messages_unread_chat(), 0);
  EXPECT_EQ(chat->front()->message_unread_count, 0);
  EXPECT_EQ(badge->flags, std::vector<bool>{false}) << "both totals at 0: nothing is waiting";

  MZSocketMessageModel sent;
  sent.uid = "b";
  sent.content = "hello";
  manager.messageUpdateContent(sent);
  EXPECT_EQ(uids(chat->rows()), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(chat->front()->content, "hello");
  EXPECT_EQ(chat->front()->comment, "remark of b");
}

TEST_F(MessageDataManagerTest, ClearingForgetsTheShopAndTellsTheBadgeNothingIsUnread) {
  badge->flags.clear();
  const int before = badge->notifications;
  manager.clearData();
  EXPECT_TRUE(chat->empty()) << "the old shop's conversations leave the inbox";
  EXPECT_EQ(manager.inbox(), chat) << "the list stays the inbox's";
  EXPECT_FALSE(manager.messages_unread_chat());
  EXPECT_EQ(badge->flags, std::vector<bool>{false});
  EXPECT_EQ(badge->notifications, before + 1);

  chat.reset();
  manager.messageChatReceive(row("a", 1));
  EXPECT_FALSE(manager.inbox()) << "no list while there is no inbox";
  manager.messageChatReceive(row("w", 1, "wait"));
  EXPECT_EQ(manager.messages_unread_wait(), 1) << "totals start again from 0";
}

// The program's badge: a burst changes the unread total with every stored line, yet the push
// manager hears at most one change a main-loop turn (the first at once, the rest of the turn
// together at the next), and its stored flags are written only when they differ.
TEST(ProgramBadge, FollowsTheUnreadTotalOnceATurnAndWritesTheStoredFlagsOnlyWhenTheyChange) {
  auto& data = MZMessageDataManager::sharedInstance();
  data.setBadge(std::make_shared<MZPushManagerBadge>());
  auto& push = APNSManager::sharedInstance();
  int posts = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      APNSManager::kUnreadNotification, [&](const platform::Notification& n) { posts += n.sender == &push; });
  auto& suite = platform::UserDefaults::suite(platform::UserDefaults::appGroupName());
  // The suite's file gets a mark: a write replaces it.
  const auto file = suite.file();
  auto markFile = [&] { std::ofstream(file, std::ios::trunc) << "mark"; };
  auto written = [&] {
    std::stringstream bytes;
    bytes << std::ifstream(file).rdbuf();
    return bytes.str() != "mark";
  };
  struct Turn {
    const char* name;
    std::vector<std::int64_t> totals;  // set one after another within the turn
    int postsAtOnce;                   // after the turn's changes
    bool flagAtOnce;
    bool writtenAtOnce;
    int postsNextTurn;  // after the next turn
    bool flagNextTurn;
    bool writtenNextTurn;
  };
  const std::vector<Turn> turns = {
      {"a burst of arrivals", {1, 2, 3, 4}, 1, true, true, 2, true, false},
      {"more arrivals, the flag unchanged", {5, 6}, 3, true, false, 4, true, false},
      {"read: nothing unread", {0}, 5, false, true, 5, false, false},
      {"up and down within the turn", {2, 0}, 6, true, true, 7, false, true},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.name);
    markFile();
    for (const auto total : t.totals) data.setMessages_unread_chat(total);
    EXPECT_EQ(posts, t.postsAtOnce);
    EXPECT_EQ(push.hasMessageNotification(), t.flagAtOnce);
    EXPECT_EQ(written(), t.writtenAtOnce);
    markFile();
    platform::RunLoop::main().runPending();
    EXPECT_EQ(posts, t.postsNextTurn);
    EXPECT_EQ(push.hasMessageNotification(), t.flagNextTurn);
    EXPECT_EQ(written(), t.writtenNextTurn);
    platform::RunLoop::main().runPending();
    EXPECT_EQ(posts, t.postsNextTurn) << "a quiet turn tells nothing";
  }
  EXPECT_EQ(suite.object(APNSManager::kUnreadNotifyKey)["message"], false);
}

}  // namespace
