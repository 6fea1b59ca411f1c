#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <random>
#include <set>
#include <thread>

#include "account/MZShopSwitch.h"
#include "tests/support/ShopSwitchSupport.h"
#include "chat/CoreDataManagerUser.h"
#include "chat/MZChatLine.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZIMMobFX.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "chat/UserMessage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/store/FetchRequest.h"
#include "service/CoreDataManager.h"
#include "service/MZPreferenceDataManager.h"
#include <map>
#include <optional>

#include "tests/chat/ChatTestSupport.h"

// The dispatcher end to end: lines from the test chat server through the socket client into the
// conversation rows, the unread lists, the sounds, the banners and the screens' blocks.
namespace {

using chattest::kMe;
using chattest::messageBody;
using nlohmann::json;
using namespace std::chrono_literals;
namespace line = mztest::chatline;

class SocketManagerTest : public chattest::ChatTest {
 protected:
  void SetUp() override {
    const auto accessBefore = server.requests(7).size();
    ChatTest::SetUp();
    auto& preferences = MZPreferenceDataManager::sharedInstance();
    for (const char* item : {"1", "5", "11", "10"}) preferences.setUserInfoWithItem(item, true);
    manager = MZSocketManager::sharedInstance();
    sound = std::make_shared<MZRecordedAlertSound>();
    manager->setAlertSound(sound);
    listening.add(manager->conversationChanged.subscribe([this](const MZSocketManager::ConversationChange& change) {
      rowsToScreens.push_back({change.row ? change.row->uid : std::string("(none)"), change.waiting});
    }));
    listening.add(manager->messageReceived.subscribe([this](const MZSocketManager::ReceivedObject& object) { received.push_back(object); }));
    unreadObserver = platform::NotificationCenter::defaultCenter().addObserver(
        MZSocketManager::kUnreadMessage, [this](const platform::Notification&) { ++unreadPosts; });
    // Made on first use, it connects; pushes wait until the server has answered the access line.
    ASSERT_TRUE(waitFor([&] {
      return MZIMMobFX::sharedInstance()->connectionStatus() == 1 && server.requests(7).size() == accessBefore + 1;
    }));
  }

  // The program ends and starts again on the same home: what the socket and the dispatcher held in
  // memory is gone, the store's file stays.
  void restart() {
    mztest::settle();
    listening.clear();
    shown.clear();
    manager.reset();
    platform::resetAllSingletons();
    mztest::settle();
    SetUp();
  }

  // Pushes bodies over the socket and waits until each was routed and its store work is done.
  void push(const std::vector<json>& bodies) {
    const auto before = pushedId;
    for (const auto& b : bodies) server.push(++pushedId, b);
    ASSERT_TRUE(waitFor([&] { return MZIMMobFX::sharedInstance()->newestId() == pushedId; })) << before;
    mztest::settle();
  }

  struct Stored {
    std::int64_t unread = -1;
    std::int64_t mId = 0;
    std::string content;
    std::optional<bool> isNew;
    std::string registerType;
    std::int64_t fansType = -1;
  };
  std::optional<Stored> stored(const std::string& uid) {
    std::optional<Stored> out;
    auto context = MZChatStoreSupport::newContext();
    context->performAndWait([&] {
      auto rows = MZChatStoreSupport::fetch(*context, {UserMessage::kEntityName, platform::Predicate::equal("uid", uid), {}, std::nullopt});
      EXPECT_LE(rows.size(), 1u) << "one row per conversation";
      if (rows.empty()) return;
      auto read = UserMessage::convertMZUserMessageModel(*rows.front());
      ASSERT_TRUE(read) << read.error();
      const auto& model = *read;
      out = Stored{model->message_unread_count, model->m_id, model->content, model->is_new,
                   model->register_type.value_or(""), model->fans_type};
    });
    return out;
  }

  void storeConversation(const std::string& uid, std::int32_t unread, bool isNew = true, const platform::StoreDictionary& more = {}) {
    auto context = MZChatStoreSupport::newContext();
    context->performAndWait([&] {
      auto row = context->insertNewObject(UserMessage::kEntityName);
      ASSERT_TRUE(row);
      ASSERT_TRUE((*row)->setValues({{"uid", uid}, {"message_unread_count", std::int64_t{unread}}, {"is_new", isNew},
                                     {"comment", "vip"}, {"content", "old"}}));
      if (!more.empty()) {
        ASSERT_TRUE((*row)->setValues(more));
      }
      ASSERT_TRUE(context->save());
    });
  }

  std::shared_ptr<MZSocketManager> manager;
  std::shared_ptr<MZRecordedAlertSound> sound;
  std::vector<std::pair<std::string, bool>> rowsToScreens;
  std::vector<MZSocketManager::ReceivedObject> received;
  platform::Subscriptions listening;
  // The chat screens shown to the dispatcher.
  platform::Subscriptions shown;
  void show(std::optional<std::string> uid) { shown.add(manager->showScreen(std::move(uid))); }
  // A list that follows the dispatcher's stored conversations as the inbox model does (it lives
  // above this library): each row takes its place by time as the event comes.
  void follow(const std::shared_ptr<MZConversationList>& inbox) {
    listening.add(manager->conversationChanged.subscribe([inbox](const MZSocketManager::ConversationChange& change) {
      if (!change.waiting && change.row && !change.row->uid.empty()) inbox->place(change.row);
    }));
  }
  int unreadPosts = 0;
  platform::ObserverToken unreadObserver;
  std::int64_t pushedId = 100;
};

TEST_F(SocketManagerTest, QuickMessagesOfOneCustomerAllCount) {
  push({messageBody("u1", 1), messageBody("u1", 2), messageBody("u1", 3)});
  auto row = stored("u1");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->unread, 3) << "each arrival reads the count the one before it saved";
  EXPECT_EQ(row->mId, 3);
  EXPECT_EQ(rowsToScreens, (std::vector<std::pair<std::string, bool>>(3, {"u1", false})));
  EXPECT_EQ(unreadPosts, 3);
  EXPECT_TRUE(toasts.empty()) << "no banner while no conversation is open";
  EXPECT_EQ(sound->played(), (std::vector<int>{4095, 1016, 4095, 1016, 4095, 1016}));
  const auto events = platform::AnalyticsKit::shared()->events();
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.name == "NewReceive"; }), 3);
}

// More events than may wait for the store: the main loop waits for room and nothing is lost or
// reordered.
TEST_F(SocketManagerTest, ABurstLongerThanTheBacklogAllCounts) {
  const int kMessages = static_cast<int>(MZSocketManager::kStoreBacklogLimit) + 200;
  for (int i = 1; i <= kMessages; ++i) manager->receiveMessage(messageBody("burst-" + std::to_string(i % 3), i));
  mztest::settle();
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    auto row = stored("burst-" + std::to_string(c));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->unread, kMessages / 3 + (c != 0 && c <= kMessages % 3));
    EXPECT_EQ(row->mId, kMessages - (kMessages - c) % 3);
  }
}

// Pushes that walk more conversations than come again read each row alone and keep none; once
// conversations come again the rows are kept once more. Every count holds across both changes.
TEST_F(SocketManagerTest, CountsHoldWhetherOrNotRowsAreKept) {
  constexpr int kConversations = 600;  // past the look-ups the dispatcher judges at a time
  int id = 0;
  for (int round = 1; round <= 3; ++round) {
    for (int c = 0; c < kConversations; ++c) manager->receiveMessage(messageBody("walk-" + std::to_string(c), ++id));
    mztest::settle();
  }
  for (int c = 0; c < kConversations; c += 37) {
    SCOPED_TRACE(c);
    const auto row = stored("walk-" + std::to_string(c));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->unread, 3);
    EXPECT_EQ(row->mId, 2 * kConversations + c + 1);
  }
}

// Rows are kept from batch to batch only while conversations come again: over a walk of
// conversations never seen, each batch lets its rows go once the first window of look-ups is
// judged, and a burst over a few customers keeps them again from the end of its first window.
TEST_F(SocketManagerTest, RowsAreKeptWhileConversationsComeAgainAndLetGoOverAWalk) {
  constexpr auto kWindow = MZSocketManager::kKeptRowsJudgedEvery;
  int id = 0;
  // One event a batch, so that each batch is judged on its own.
  const auto one = [&](const std::string& uid) {
    manager->receiveMessage(messageBody(uid, ++id));
    mztest::settle();
  };
  const auto before = manager->keptRowCounts();
  for (std::size_t c = 0; c < 3 * kWindow; ++c) one("walk-" + std::to_string(c));
  const auto walked = manager->keptRowCounts();
  EXPECT_EQ(walked.kept - before.kept, kWindow - 1) << "kept until the first window was judged";
  EXPECT_EQ(walked.unpaid - before.unpaid, 2 * kWindow + 1);
  for (std::size_t i = 0; i < 2 * kWindow; ++i) one("few-" + std::to_string(i % 3));
  const auto burst = manager->keptRowCounts();
  EXPECT_EQ(burst.unpaid - walked.unpaid, kWindow - 1) << "let go until the burst's first window was judged";
  EXPECT_EQ(burst.kept - walked.kept, kWindow + 1);
  EXPECT_EQ(burst.stale, before.stale) << "nothing else wrote";
  EXPECT_EQ(stored("few-0").value_or(Stored{}).unread, static_cast<std::int64_t>((2 * kWindow + 2) / 3));
  EXPECT_EQ(stored("walk-7").value_or(Stored{}).unread, 1);
}

// The dispatcher keeps the conversation rows of its batches from one batch to the next while
// nothing else writes to the store. A row marked read elsewhere, the shop's rows deleted, or the
// store's file replaced (as after damage) must never leave it writing onto the row as it was.
TEST_F(SocketManagerTest, KeptConversationRowsNeverHideAnotherWrite) {
  auto store = CoreDataManager::sharedInstance();
  auto coordinator = store->persistentStoreCoordinator();
  const auto file = coordinator->storePath();
  struct Case {
    const char* name;
    std::function<void(const std::string& uid)> between;
    std::int64_t unread;  // after the second message
  };
  const std::vector<Case> cases = {
      {"nothing between", [](const std::string&) {}, 2},
      {"the row marked read elsewhere",
       [&](const std::string& uid) {
         std::optional<platform::Result<void>> done;
         store->updateEntity(UserMessage::kEntityName, {{"message_unread_count", 0}}, {{"uid", uid}},
                             [&](platform::Result<void> r) { done = std::move(r); });
         mztest::settle();
         ASSERT_TRUE(done && *done);
       },
       1},
      {"the shop's rows deleted",
       [&](const std::string&) {
         store->deleteAllObjects(UserMessage::kEntityName);
         mztest::settle();
       },
       1},
      {"the store's file replaced",
       [&](const std::string&) {
         coordinator->removePersistentStore();
         std::filesystem::rename(file, file.string() + ".aside");
         ASSERT_TRUE(coordinator->addPersistentStore(file));
       },
       1},
  };
  MZSocketManager::Row heard;
  platform::Subscriptions hearing;
  hearing.add(manager->conversationChanged.subscribe([&](const MZSocketManager::ConversationChange& change) { heard = change.row; }));
  auto storedValues = [&](const std::string& uid) {
    platform::StoreDictionary values;
    auto context = MZChatStoreSupport::newContext();
    context->performAndWait([&] {
      auto rows = MZChatStoreSupport::fetch(*context, {UserMessage::kEntityName, platform::Predicate::equal("uid", uid), {}, 1});
      if (rows.empty()) return;
      auto model = UserMessage::convertMZUserMessageModel(*rows.front());
      ASSERT_TRUE(model) << model.error();
      values = UserMessage::valuesOf(**model);
    });
    return values;
  };
  // The screens hear the conversation as stored, with what the message did not bring (a remark, a
  // customer marked new, an avatar) as the row had it.
  {
    const auto uid = std::to_string(pushedId) + "-heard";
    storeConversation(uid, 4, true);
    auto context = MZChatStoreSupport::newContext();
    context->performAndWait([&] {
      auto rows = MZChatStoreSupport::fetch(*context, {UserMessage::kEntityName, platform::Predicate::equal("uid", uid), {}, 1});
      ASSERT_EQ(rows.size(), 1u);
      ASSERT_TRUE(rows.front()->setValues({{"avatar", std::string("http://a/1.png")}, {"weixin", std::string("wx")}}));
      ASSERT_TRUE(context->save());
    });
    for (int i = 0; i < 2; ++i) {
      push({messageBody(uid, pushedId + 1)});
      ASSERT_TRUE(heard);
      const auto values = storedValues(uid);
      EXPECT_EQ(values.at("comment"), platform::StoreValue(std::string("vip")));
      EXPECT_EQ(values.at("avatar"), platform::StoreValue(std::string("http://a/1.png")));
      EXPECT_EQ(UserMessage::valuesOf(*heard), values);
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uid = std::to_string(pushedId) + "-kept";
    push({messageBody(uid, pushedId + 1)});
    ASSERT_EQ(stored(uid).value_or(Stored{}).unread, 1);
    c.between(uid);
    push({messageBody(uid, pushedId + 1)});
    const auto row = stored(uid);
    ASSERT_TRUE(row) << "stored, not written onto a row that is gone";
    EXPECT_EQ(row->unread, c.unread);
    EXPECT_EQ(row->mId, pushedId);
  }

  // Without a store the message is not stored, the error says why, and no screen hears of it.
  const auto uid = std::to_string(pushedId) + "-closed";
  push({messageBody(uid, pushedId + 1)});
  coordinator->removePersistentStore();
  rowsToScreens.clear();
  {
    mztest::LogCapture log;
    push({messageBody(uid, pushedId + 1)});
    EXPECT_TRUE(log.contains("the store is not open"));
  }
  EXPECT_TRUE(rowsToScreens.empty());
  ASSERT_TRUE(coordinator->addPersistentStore(file));
  EXPECT_EQ(stored(uid).value_or(Stored{}).unread, 1) << "the first message alone";
}

// A burst over the socket that the store cannot keep up with: the socket stops reading instead of
// holding the loop, so the heartbeat keeps its interval while the store is busy, and once the
// store runs every line is stored.
TEST_F(SocketManagerTest, ABurstWhileTheStoreIsBusyKeepsTheHeartbeatOnTimeAndLosesNothing) {
  const int kMessages = static_cast<int>(MZSocketManager::kStoreBacklogLimit) + 400;
  std::promise<void> open;
  auto gaveUp = std::make_shared<std::atomic<bool>>(false);
  // Should the loop wait for the store, the store lets go after a while so that the test ends.
  manager->queue().async([gate = open.get_future().share(), gaveUp] {
    if (gate.wait_for(3s) == std::future_status::timeout) *gaveUp = true;
  });
  for (int i = 1; i <= kMessages; ++i) server.push(++pushedId, messageBody("burst-" + std::to_string(i % 3), i));
  ASSERT_TRUE(waitFor([&] { return manager->storeBacklog() >= MZSocketManager::kStoreReadPause; }));
  // Time for the socket to take whatever more it would read.
  mztest::runUntil([] { return false; }, 300ms);
  const auto beats = server.requests(MZChatLine::kHeartbeat).size();
  for (std::size_t beat = 1; beat <= 3; ++beat) {
    mztest::TestEnvironment::advance(MZIMMobFX::kBeatInterval);
    ASSERT_TRUE(waitFor([&] { return server.requests(MZChatLine::kHeartbeat).size() == beats + beat; })) << beat;
  }
  EXPECT_FALSE(*gaveUp) << "the heartbeats went out while the store was still busy";
  EXPECT_LT(MZIMMobFX::sharedInstance()->newestId(), pushedId) << "the rest of the burst waits in the socket";
  EXPECT_LE(manager->storeBacklog(), MZSocketManager::kStoreReadPause + MZIMMobFX::kMaxQueuedReads);
  EXPECT_EQ(MZIMMobFX::sharedInstance()->connectionStatus(), 1);

  open.set_value();
  ASSERT_TRUE(waitFor([&] { return MZIMMobFX::sharedInstance()->newestId() == pushedId; }));
  mztest::settle();
  std::int64_t unread = 0;
  for (int c = 0; c < 3; ++c) {
    auto row = stored("burst-" + std::to_string(c));
    ASSERT_TRUE(row) << c;
    unread += row->unread;
  }
  EXPECT_EQ(unread, kMessages);
}

TEST_F(SocketManagerTest, MissedMessagesAreAskedForAndCountedLikePushedOnes) {
  push({messageBody("u1", 1)});
  server.storeMessage(pushedId + 1, messageBody("u1", 2));
  server.storeMessage(pushedId + 2, messageBody("u1", 3));
  server.storeMessage(pushedId + 3, messageBody("u1", 4));  // the newest: only named by the heartbeat reply
  mztest::TestEnvironment::advance(5s);  // the heartbeat reply names the newest id
  // The re-sent lines leave the newest id at the one the reply named: wait for them to be stored.
  ASSERT_TRUE(waitFor([&] {
    mztest::settle();
    return server.requests(5).size() == 1 && stored("u1")->unread == 3;
  }));
  EXPECT_EQ(MZIMMobFX::sharedInstance()->newestId(), pushedId + 3);
  EXPECT_EQ(line::bodyOf(server.requests(5)[0]), json({{"missing_msgs", {pushedId + 1, pushedId + 2}}}));
  EXPECT_EQ(stored("u1")->unread, 3);
}

// The heartbeat reply names the newest id before its pushes arrive: the client asks for the ones it
// believes missing and gets them pushed and re-sent. Each message is stored and counted once.
TEST_F(SocketManagerTest, AMessageThatArrivesPushedAndReSentCountsOnce) {
  push({messageBody("u1", 1)});
  auto& data = MZMessageDataManager::sharedInstance();
  data.setMessages_unread_chat(1);
  std::vector<std::string> pushes;
  for (std::int64_t n = 1; n <= 3; ++n) {
    const auto body = messageBody("u1", 1 + n);
    server.storeMessage(pushedId + n, body);
    pushes.push_back(line::push(pushedId + n, body));
  }
  const auto newest = pushedId + 3;
  server.once(1, [pushes, newest](const json&) {
    std::vector<std::string> out{line::heartbeatReply(0, newest)};
    out.insert(out.end(), pushes.begin(), pushes.end());
    return out;
  });
  rowsToScreens.clear();
  mztest::TestEnvironment::advance(5s);
  ASSERT_TRUE(waitFor([&] { return server.requests(5).size() == 1 && MZIMMobFX::sharedInstance()->pendingRequests().empty(); }));
  mztest::settle();
  EXPECT_EQ(line::bodyOf(server.requests(5)[0]), json({{"missing_msgs", {pushedId + 1, pushedId + 2}}}));
  EXPECT_EQ(stored("u1")->unread, 4);
  EXPECT_EQ(data.messages_unread_chat(), 4);
  EXPECT_EQ(rowsToScreens.size(), 3u) << "the screens hear of each message once";
}

TEST_F(SocketManagerTest, MessagesAreRoutedByWhatIsOnScreen) {
  struct Case {
    const char* name;
    std::string openUid;
    bool atChatScreen;
    json overrides;
    bool blockCalled;
    int unreadPostsExpected;
    std::vector<std::string> toastsExpected;
    std::int64_t storedUnread;  // -1: not stored
    bool markedRead;
  };
  const std::vector<Case> cases = {
      {"open conversation", "u", false, json::object(), true, 0, {}, 2, true},
      {"another conversation open", "x", false, json::object(), false, 0, {"顾客 发来了一条新消息"}, 3, false},
      {"message of another admin", "x", false, {{"transmit", "out"}, {"manager_id", 9}, {"manager_nickname", "小王"}}, false, 0,
       {"小王 给 顾客 发了一条新消息"}, 3, false},
      {"the admin's own message", "x", false, {{"transmit", "out"}, {"manager_id", kMe}}, false, 0, {}, 3, false},
      {"written by me: nothing unread", "x", false, {{"admin_id", kMe}}, false, 0, {"顾客 发来了一条新消息"}, 0, false},
      {"chat screen in front", "", true, json::object(), true, 0, {}, 3, false},
      {"waiting customer", "", false, {{"type", "wait"}}, false, 1, {}, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    received.clear();
    rowsToScreens.clear();
    unreadPosts = 0;
    const std::string uid = std::string("u-") + c.name;
    if (c.storedUnread >= 0) storeConversation(uid, 2);
    mztest::ScriptedHttp scripted;
    if (c.markedRead) scripted->on("GET", "/mobile/api/read/message").json({{"code", 0}, {"msg", ""}});
    shown.clear();
    if (!c.openUid.empty()) show(c.openUid == "u" ? uid : c.openUid);
    if (c.atChatScreen) show(std::nullopt);
    push({messageBody(uid, pushedId + 1, c.overrides)});
    EXPECT_EQ(!received.empty(), c.blockCalled);
    EXPECT_EQ(unreadPosts, c.unreadPostsExpected ? 1 : 0);
    EXPECT_EQ(toasts, c.toastsExpected);
    auto row = stored(uid);
    if (c.storedUnread < 0) {
      EXPECT_FALSE(row) << "a waiting customer's message is not stored";
      EXPECT_EQ(rowsToScreens, (std::vector<std::pair<std::string, bool>>{{uid, true}}));
    } else {
      ASSERT_TRUE(row);
      EXPECT_EQ(row->unread, c.storedUnread);
      EXPECT_EQ(row->isNew, true) << "the stored flag is kept";
    }
    if (c.markedRead) {
      EXPECT_EQ(scripted->requests().at(0).parameters().at("uid"), uid);
    }
  }
}

// Each chat screen holds its own place with the dispatcher while shown: the conversation shown last
// is the open one, the inbox counts while any of its screens is shown, and leaving ends only the
// leaving screen's place.
TEST_F(SocketManagerTest, EachShownScreenEndsOnlyItsOwnPlace) {
  struct Step {
    char op;             // '+' shows the screen, '-' it leaves
    std::string screen;  // "inbox", or a conversation's uid and a mark of which of its screens
    std::string open;    // the open conversation afterwards
    bool inbox;          // the inbox shown afterwards
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"one conversation opened and left", {{'+', "a", "a", false}, {'-', "a", "", false}}},
      {"a second over the first, then back", {{'+', "a", "a", false}, {'+', "b", "b", false}, {'-', "b", "a", false}, {'-', "a", "", false}}},
      {"the first leaves while the second is shown", {{'+', "a", "a", false}, {'+', "b", "b", false}, {'-', "a", "b", false}, {'-', "b", "", false}}},
      {"two screens of one customer", {{'+', "a1", "a", false}, {'+', "a2", "a", false}, {'-', "a2", "a", false}, {'-', "a1", "", false}}},
      {"the inbox under a conversation", {{'+', "inbox", "", true}, {'+', "a", "a", true}, {'-', "inbox", "a", false}, {'-', "a", "", false}}},
      {"a screen that leaves twice", {{'+', "a", "a", false}, {'+', "b", "b", false}, {'-', "b", "a", false}, {'-', "b", "a", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, platform::Subscriptions> screens;
    for (const auto& step : c.steps) {
      SCOPED_TRACE(std::string(1, step.op) + step.screen);
      if (step.op == '+') {
        screens[step.screen].add(manager->showScreen(step.screen == "inbox" ? std::nullopt : std::optional(step.screen.substr(0, 1))));
      } else {
        screens[step.screen].clear();
      }
      EXPECT_EQ(manager->openConversation(), step.open);
      EXPECT_EQ(manager->inboxShown(), step.inbox);
    }
  }
  EXPECT_EQ(manager->openConversation(), "") << "screens that are gone hold nothing";
}

// A message of the conversation shown under one that left is handed to its screen, not bannered.
TEST_F(SocketManagerTest, AfterTheScreenAboveLeavesTheOneBelowGetsItsMessages) {
  storeConversation("u", 0);
  mztest::ScriptedHttp scripted;
  scripted->on("GET", "/mobile/api/read/message").json({{"code", 0}, {"msg", ""}});
  show("u");
  platform::Subscriptions above;
  above.add(manager->showScreen("v"));
  above.clear();
  push({messageBody("u", pushedId + 1)});
  EXPECT_EQ(received.size(), 1u);
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(stored("u")->unread, 0) << "read while shown";
}

// The unread count is kept once, by the store: the inbox row and the unread total follow what the
// save wrote, so a message of the open conversation or an answer of mine leaves no count behind.
TEST_F(SocketManagerTest, TheInboxRowAndTheUnreadTotalFollowTheStoredCount) {
  struct Case {
    const char* name;
    std::string uid;
    json overrides;
    bool open;
    std::int32_t rowUnread;
    std::int64_t total;
  };
  const std::vector<Case> cases = {
      {"a listed customer writes", "a", json::object(), false, 3, 3},
      {"my own answer", "a", {{"admin_id", kMe}, {"transmit", "out"}}, false, 0, 0},
      {"the open conversation", "a", json::object(), true, 2, 2},
      {"a customer new to the inbox", "n", json::object(), false, 1, 3},
  };
  auto& data = MZMessageDataManager::sharedInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = std::to_string(pushedId) + "-";
    // The inbox lists "a" with its 2 unread, which are the whole total, as the store has them.
    storeConversation(prefix + "a", 2);
    auto listedA = std::make_shared<MZUserMessageModel>();
    listedA->uid = prefix + "a";
    listedA->message_unread_count = 2;
    auto inbox = std::make_shared<MZConversationList>(MZMessageDataManager::Rows{listedA});
    follow(inbox);
    data.setMessages_unread_chat(2);
    const auto uid = prefix + c.uid;
    mztest::ScriptedHttp scripted;
    if (c.open) scripted->on("GET", "/mobile/api/read/message").json({{"code", 0}, {"msg", ""}});
    shown.clear();
    if (c.open) show(uid);
    push({messageBody(uid, pushedId + 1, c.overrides)});
    ASSERT_EQ(inbox->front()->uid, uid) << "the conversation comes first";
    EXPECT_EQ(inbox->front()->message_unread_count, c.rowUnread);
    EXPECT_EQ(stored(uid)->unread, c.rowUnread);
    EXPECT_EQ(data.messages_unread_chat(), c.total);
  }
}

// What the store keeps of a pushed conversation does not depend on what the inbox holds: its
// admin, kind and remark stay the stored ones whether the inbox lists the conversation, lists
// another copy of it, or is not there. Before, a conversation the inbox did not list had its admin
// written over with the push's -1 and its kind with none.
TEST_F(SocketManagerTest, APushKeepsTheStoredAdminKindAndRemarkWhateverTheInboxHolds) {
  struct Case {
    const char* name;
    bool inboxListsIt;
    std::int32_t listedAdmin;  // what the inbox's copy says, when it lists one
  };
  const std::vector<Case> cases = {
      {"no inbox", false, 0},
      {"an inbox without the conversation", false, 0},
      {"an inbox listing it as the store has it", true, 7},
      {"an inbox listing an older copy", true, 4},
  };
  auto& data = MZMessageDataManager::sharedInstance();
  std::shared_ptr<MZConversationList> inbox;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uid = std::to_string(pushedId) + "-kept";
    storeConversation(uid, 1, false, {{"admin_id", std::int64_t{7}}, {"type", std::string("own")}});
    inbox = std::make_shared<MZConversationList>();
    if (c.inboxListsIt) {
      auto listed = std::make_shared<MZUserMessageModel>();
      listed->uid = uid;
      listed->admin_id = c.listedAdmin;
      listed->type = "own";
      listed->comment = "vip";
      inbox->assign({listed});
    }
    data.setInbox(std::string(c.name) == "no inbox" ? std::weak_ptr<MZConversationList>() : inbox);
    push({messageBody(uid, pushedId + 1)});
    auto context = MZChatStoreSupport::newContext();
    context->performAndWait([&] {
      auto rows = MZChatStoreSupport::fetch(*context, {UserMessage::kEntityName, platform::Predicate::equal("uid", uid), {}, std::nullopt});
      ASSERT_EQ(rows.size(), 1u);
      auto read = UserMessage::convertMZUserMessageModel(*rows.front());
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ((*read)->admin_id, 7);
      EXPECT_EQ((*read)->type, "own");
      EXPECT_EQ((*read)->comment, "vip");
      EXPECT_EQ((*read)->message_unread_count, 2);
      EXPECT_EQ((*read)->content, "你好");
    });
  }
  data.setInbox({});
}

// A count the server stored is counted on, never past what it can hold: one below 0 counts from
// none, one at the most stays there. Before, 2,147,483,647 and one message overflowed (and -5
// and two messages left -3, still no badge).
TEST_F(SocketManagerTest, UnreadCountsSaturateAndCountFromNoneBelowZero) {
  const json texts = {{"own", "您释放了客户"}, {"other", "客户被释放"}, {"receive_other", "别人接待了"}};
  struct Case {
    const char* name;
    std::int32_t stored;
    const char* event;  // "message", "release" (by another admin) or "hand-over"
    int times;
    std::int32_t after;
  };
  constexpr auto kMost = std::numeric_limits<std::int32_t>::max();
  const std::vector<Case> cases = {
      {"a message at the most", kMost, "message", 1, kMost},
      {"two messages below 0", -5, "message", 2, 2},
      {"a release at the most", kMost, "release", 1, kMost},
      {"a release below 0", -5, "release", 1, 1},
      {"a hand-over at the most", kMost, "hand-over", 1, kMost},
      {"a hand-over below 0", -5, "hand-over", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uid = "count-" + std::to_string(pushedId);
    storeConversation(uid, c.stored);
    for (int i = 0; i < c.times; ++i) {
      const std::string event = c.event;
      if (event == "message") push({messageBody(uid, pushedId + 1)});
      if (event == "release") {
        push({json{{"info_type", "release_own_fans_notice"}, {"uid", uid}, {"operated_admin_id", 3}, {"release_admin_id", 5},
                   {"content", texts}}});
      }
      if (event == "hand-over") {
        push({json{{"info_type", "receive_fans_notice"}, {"use_for", "mobile"}, {"uid", uid}, {"operated_admin_id", 0},
                   {"receive_admin_id", json::array({5})}, {"content", texts}}});
      }
    }
    EXPECT_EQ(stored(uid)->unread, c.after);
  }
}

// A row without a record of the lines it counted (the server's list wrote it, or an earlier
// version) holds its newest message and every older one counted: a line older than it or the same
// one again is neither stored nor counted, and the inbox hears nothing of it. Where a notice made
// the row (no message id) the times decide. Before, the older line became the row's last message
// and every such line added one to the count.
TEST_F(SocketManagerTest, AConversationKeepsItsNewestMessageAndCountsEachOnce) {
  constexpr std::int64_t kTime = 1767225600;
  struct Case {
    const char* name;
    std::int64_t storedId;  // the row's message id (kNoticeMessageId: a notice wrote it)
    std::int64_t arrivingId;
    std::int64_t arrivingTime;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"a newer message", 5, 6, kTime, true},
      {"an older one re-sent", 5, 4, kTime, false},
      {"the stored one again after a restart", 5, 5, kTime, false},
      {"after a notice, a later one", MZSocketManager::kNoticeMessageId, 4, kTime + 60, true},
      {"after a notice, an earlier one", MZSocketManager::kNoticeMessageId, 4, kTime - 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uid = "newest-" + std::to_string(pushedId);
    storeConversation(uid, 1, true, {{"m_id", c.storedId}, {"created_time", kTime}, {"content", "第五条"}});
    rowsToScreens.clear();
    push({messageBody(uid, c.arrivingId, {{"content", "另一条"}, {"created_time", c.arrivingTime}})});
    auto row = stored(uid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content, c.taken ? "另一条" : "第五条");
    EXPECT_EQ(row->mId, c.taken ? c.arrivingId : c.storedId);
    EXPECT_EQ(row->unread, c.taken ? 2 : 1);
    EXPECT_EQ(rowsToScreens.size(), c.taken ? 1u : 0u);
  }
}

// Every distinct line of a conversation counts once, whatever order pushes, re-sent lines and a
// restart come in, and the row shows the newest message by id. Each case is a run of steps: P a
// line pushed, R a line re-sent (the answer to a lost-message request), S the program restarted.
// Before, any line older than the row's newest was dropped uncounted: a lost line answered after a
// newer push, or a push that was on the wire while the newest was re-sent.
TEST_F(SocketManagerTest, EveryLineCountsOnceWhateverOrderItComesIn) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // "P3": line 3 pushed, "R2": line 2 re-sent, "S": a restart
  };
  const std::vector<Case> cases = {
      {"in order", {"P1", "P2", "P3", "P4"}},
      {"reversed", {"P4", "P3", "P2", "P1"}},
      {"lost lines answered while a newer one is pushed", {"P1", "R2", "P4", "R3"}},
      {"lost lines answered after the newer push", {"P1", "P4", "R2", "R3"}},
      {"the newest re-sent before the older pushes arrive", {"P1", "R4", "R3", "P2", "P3", "P4"}},
      {"re-sent and pushed in turn", {"R2", "P1", "P2", "R4", "P3", "R3", "P4"}},
      {"the same line twice", {"P1", "P2", "P2", "R2", "P3"}},
      {"a restart, then the last run's lines again", {"P1", "P2", "S", "P2", "R1", "P3", "R3"}},
      {"a restart between a newer line and an older one", {"P1", "P4", "S", "P2", "R3", "R4", "P1"}},
      {"a restart at the start", {"S", "R3", "P1", "S", "P2", "P3"}},
  };
  const std::vector<std::string> texts = {"", "第一条", "第二条", "第三条", "第四条"};
  std::int64_t base = 1000;
  // Each order played line by line, and with every line between restarts read in one turn of the
  // main loop, so that they share one batch and its record of counted lines.
  for (const bool oneTurn : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (oneTurn ? ", a run's lines in one turn" : ", line by line"));
      base += 1000;
      const auto uid = "order-" + std::to_string(base);
      std::set<int> distinct;
      auto check = [&] {
        auto row = stored(uid);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->unread, static_cast<std::int64_t>(distinct.size()));
        EXPECT_EQ(row->mId, base + *distinct.rbegin());
        EXPECT_EQ(row->content, texts[*distinct.rbegin()]);
      };
      for (const auto& step : c.steps) {
        SCOPED_TRACE(step);
        if (step == "S") {
          mztest::settle();
          if (!distinct.empty()) check();
          restart();
          continue;
        }
        const int n = step[1] - '0';
        const auto id = base + n;
        const auto body = messageBody(uid, id, {{"content", texts[n]}, {"created_time", 1767225600 + n}});
        MZIMMobFX::sharedInstance()->handleLine(step[0] == 'P' ? line::push(id, body) : line::resend("lost", id, body));
        distinct.insert(n);
        if (oneTurn) continue;
        mztest::settle();
        check();
      }
      mztest::settle();
      check();
    }
  }
}

// The store work of the events routed in one turn of the main loop (the lines of one socket read)
// is handed to the store's thread at the turn's end, all of it at once: one batch and one save, not
// a wake of the store's thread and a save for each line. The screens hear of them in one turn.
TEST_F(SocketManagerTest, ATurnsEventsReachTheStoreTogetherAtTheTurnsEnd) {
  const auto batchesBefore = manager->keptRowCounts();
  for (int i = 1; i <= 5; ++i) manager->receiveMessage(messageBody(i % 2 ? "turn-a" : "turn-b", i));
  EXPECT_EQ(manager->storeBacklog(), 5u);
  platform::DispatchQueue::drainAll();
  EXPECT_FALSE(stored("turn-a")) << "nothing is handed over before the turn ends";
  rowsToScreens.clear();
  platform::RunLoop::main().runPending();  // the turn's end: the hand-over
  platform::DispatchQueue::drainAll();
  platform::RunLoop::main().runPending();  // one turn tells every event of the batch
  EXPECT_EQ(rowsToScreens, (std::vector<std::pair<std::string, bool>>{
                               {"turn-a", false}, {"turn-b", false}, {"turn-a", false}, {"turn-b", false}, {"turn-a", false}}));
  const auto batches = manager->keptRowCounts();
  EXPECT_EQ(batches.kept + batches.unpaid + batches.stale - (batchesBefore.kept + batchesBefore.unpaid + batchesBefore.stale), 1u);
  EXPECT_EQ(stored("turn-a").value_or(Stored{}).unread, 3);
  EXPECT_EQ(stored("turn-b").value_or(Stored{}).unread, 2);
  EXPECT_EQ(manager->storeBacklog(), 0u);
}

// A lone event, a push while the program is at rest, is stored on the main loop at its turn's end
// when the store's queue is idle: no wake of the store's thread, and none of the main loop for the
// answer; its screens hear of it in the next turn. On a busy queue it waits there, in order.
TEST_F(SocketManagerTest, ALoneEventIsStoredOnTheMainLoopWhenTheQueueIsIdle) {
  // The fixture's last task may still be followed by the thread's watch for more work, which ends in
  // a sleep of its own: count from when the thread is asleep, its count still past its longest watch.
  auto sleepsBefore = manager->queue().idleCounts().sleeps;
  for (int still = 0; still < 5;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto now = manager->queue().idleCounts().sleeps;
    still = now == sleepsBefore ? still + 1 : 0;
    sleepsBefore = now;
  }
  manager->receiveMessage(messageBody("lone", 1));
  rowsToScreens.clear();
  platform::RunLoop::main().runPending();  // the turn's end: stored here
  EXPECT_EQ(stored("lone").value_or(Stored{}).unread, 1) << "stored without the queue's thread";
  EXPECT_EQ(manager->queue().idleCounts().sleeps, sleepsBefore) << "the store's thread was not woken";
  EXPECT_TRUE(rowsToScreens.empty());
  platform::RunLoop::main().runPending();
  EXPECT_EQ(rowsToScreens, (std::vector<std::pair<std::string, bool>>{{"lone", false}}));

  std::promise<void> open;
  manager->queue().async([gate = open.get_future().share()] { gate.wait(); });
  manager->receiveMessage(messageBody("lone", 2));
  platform::RunLoop::main().runPending();
  EXPECT_EQ(stored("lone").value_or(Stored{}).unread, 1) << "a busy queue holds it";
  open.set_value();
  mztest::settle();
  EXPECT_EQ(stored("lone").value_or(Stored{}).unread, 2);
  EXPECT_EQ(stored("lone").value_or(Stored{}).mId, 2);
}

// A chat server that answers each heartbeat with the newest id it has registered, ahead of the lines
// still on the wire: the client asks for the newest 1,000 and gets them re-sent, then the burst's
// pushes arrive, most of them older than their conversation's newest line. Every line counts once.
// Before, the unread sum of this burst was about a tenth of its lines.
TEST_F(SocketManagerTest, ABurstUnderAHeartbeatAheadOfTheWireCountsEveryLine) {
  constexpr int kLines = 20000;
  constexpr int kConversations = 200;
  const auto first = pushedId + 1;
  auto bodyOf = [&](std::int64_t id) { return messageBody("ahead-" + std::to_string(id % kConversations), id); };
  push({bodyOf(first)});
  auto burst = std::make_shared<std::string>();
  for (std::int64_t id = first + 1; id < first + kLines; ++id) {
    const auto body = bodyOf(id);
    server.storeMessage(id, body);
    *burst += line::push(id, body);
  }
  auto& data = MZMessageDataManager::sharedInstance();
  const auto last = first + kLines - 1;
  mztest::TestEnvironment::advance(MZIMMobFX::kBeatInterval);  // the reply names `last`
  const auto resent = static_cast<std::int64_t>(MZIMMobFX::kMaxLostIds);
  ASSERT_TRUE(mztest::runUntil(
      [&] {
        mztest::settle();
        return data.messages_unread_chat() == 1 + resent;
      },
      60s))
      << data.messages_unread_chat().value_or(-1);
  EXPECT_EQ(line::bodyOf(server.requests(5).at(0)).at("missing_msgs").size(), MZIMMobFX::kMaxLostIds);
  server.send(std::shared_ptr<const std::string>(burst));
  // The last line is pushed last: once it is stored, every line before it was taken.
  const auto lastUid = "ahead-" + std::to_string(last % kConversations);
  ASSERT_TRUE(mztest::runUntil(
      [&] {
        mztest::settle();
        return stored(lastUid).value_or(Stored{}).mId == last;
      },
      300s));
  mztest::settle();
  std::int64_t sum = 0;
  for (int c = 0; c < kConversations; ++c) sum += stored("ahead-" + std::to_string(c)).value_or(Stored{}).unread;
  EXPECT_EQ(sum, kLines);
  EXPECT_EQ(data.messages_unread_chat(), kLines);
  for (int c = 0; c < kConversations; c += 37) {
    const auto row = stored("ahead-" + std::to_string(c));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->mId % kConversations, c) << "the row shows its own conversation's line";
    EXPECT_GT(row->mId, last - kConversations) << "the newest of its conversation";
  }
}

// The customers tab stores the inbox's reply in the background: it deletes the stored conversations,
// then saves the listed ones. A pushed line may land at any step of that, for a listed conversation
// or one the list does not have; each conversation keeps one row. Before, a push that landed after
// the delete and before the list's save made a second row of its conversation.
TEST_F(SocketManagerTest, OneRowPerConversationWhereverAPushLandsInTheInboxStore) {
  enum class Step { BeforeTheDelete, BetweenTheDeleteAndTheList, AfterTheList };
  struct Case {
    const char* name;
    Step step;
    bool listed;  // the pushed conversation is in the list
  };
  const std::vector<Case> cases = {
      {"before the delete, a listed one", Step::BeforeTheDelete, true},
      {"before the delete, one not listed", Step::BeforeTheDelete, false},
      {"between the delete and the list, a listed one", Step::BetweenTheDeleteAndTheList, true},
      {"between the delete and the list, one not listed", Step::BetweenTheDeleteAndTheList, false},
      {"after the list, a listed one", Step::AfterTheList, true},
      {"after the list, one not listed", Step::AfterTheList, false},
  };
  auto store = CoreDataManager::sharedInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto prefix = "inbox-" + std::to_string(pushedId) + "-";
    std::vector<nlohmann::json> listed;
    for (int i = 0; i < 3; ++i) {
      const auto uid = prefix + std::to_string(i);
      storeConversation(uid, 1);
      listed.push_back({{"uid", uid}, {"m_id", 5}, {"content", "listed"}, {"message_unread_count", 2}});
    }
    const auto pushedUid = c.listed ? prefix + "1" : prefix + "new";
    const auto pushIt = [&] { manager->receiveMessage(messageBody(pushedUid, ++pushedId)); };
    // The reply's store as the tab runs it; `between` runs once the delete is saved, before the
    // list reads what is stored.
    const auto storeTheList = [&](std::function<void()> between) {
      bool listSaved = false;
      store->deleteAllEntitiesWithEntityName(UserMessage::kEntityName, [&, between](platform::Result<void> deleted) {
        ASSERT_TRUE(deleted) << deleted.error();
        store->saveEntitiesFrom(
            [&, between] {
              if (between) between();
              return listed;
            },
            UserMessage::kEntityName, false, false, [&](platform::Result<CoreDataManager::Objects> saved) {
              ASSERT_TRUE(saved) << saved.error();
              listSaved = true;
            });
      });
      // Not settled meanwhile: a held queue would hold the wait.
      ASSERT_TRUE(waitFor([&] { return listSaved; }));
      mztest::settle();
    };
    if (c.step == Step::BeforeTheDelete) {
      pushIt();
      mztest::settle();
      storeTheList(nullptr);
    } else if (c.step == Step::AfterTheList) {
      storeTheList(nullptr);
      pushIt();
      mztest::settle();
    } else {
      // The push is routed now (its store work handed to the store's queue as its turn ends) and
      // held until the delete is saved; the list waits for it to be saved.
      std::promise<void> open;
      manager->queue().async([gate = open.get_future().share()] { gate.wait(); });
      pushIt();
      platform::RunLoop::main().runPending();
      std::promise<void> pushSaved;
      auto saved = pushSaved.get_future().share();
      manager->queue().async([&pushSaved] { pushSaved.set_value(); });
      storeTheList([&open, saved] {
        open.set_value();
        saved.wait();
      });
    }
    for (const auto& row : listed) EXPECT_TRUE(stored(row["uid"].get<std::string>())) << row["uid"];
    // The list replaces what was stored before it, and a listed conversation takes the list's
    // values where the list was stored after the push.
    const auto pushed = stored(pushedUid);
    if (c.step == Step::BeforeTheDelete && !c.listed) {
      EXPECT_FALSE(pushed);
      continue;
    }
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->content, c.listed && c.step != Step::AfterTheList ? "listed" : "你好");
  }
}

// A notice is no message: the row it rewrites keeps its newest message id, so a line re-sent after
// the notice, even with a later time, is still known by id and neither stored nor counted; a newer
// line is taken. (The notice had written -999 over the id, and the re-sent line then passed by its
// time.)
TEST_F(SocketManagerTest, ALineReSentAfterANoticeIsStillKnownById) {
  constexpr std::int64_t kTime = 1767225600;
  const json texts = {{"own", "您释放了客户"}, {"other", "客户被释放"}, {"receive_other", "别人接待了"}};
  struct Case {
    const char* name;
    std::function<json(const std::string& uid)> notice;
    std::int64_t arrivingId;
    bool taken;
  };
  const auto release = [&](const std::string& uid) {
    return json{{"info_type", "release_own_fans_notice"}, {"uid", uid}, {"operated_admin_id", 3}, {"release_admin_id", 5},
                {"content", texts}};
  };
  const auto handOver = [&](const std::string& uid) {
    return json{{"info_type", "receive_fans_notice"}, {"use_for", "mobile"}, {"uid", uid}, {"operated_admin_id", 0},
                {"receive_admin_id", json::array({5})}, {"content", texts}, {"receive_time", kTime}};
  };
  const std::vector<Case> cases = {
      {"release, the newest line again", release, 5, false},
      {"release, an older line", release, 4, false},
      {"release, a newer line", release, 6, true},
      {"hand-over, the newest line again", handOver, 5, false},
      {"hand-over, a newer line", handOver, 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uid = "notice-" + std::to_string(pushedId);
    storeConversation(uid, 1, true, {{"m_id", std::int64_t{5}}, {"created_time", kTime}, {"content", "第五条"}});
    push({c.notice(uid)});
    auto afterNotice = stored(uid);
    ASSERT_TRUE(afterNotice);
    EXPECT_EQ(afterNotice->mId, 5) << "the notice keeps the row's message id";
    EXPECT_EQ(afterNotice->unread, 2);
    const auto noticeText = afterNotice->content;
    rowsToScreens.clear();
    push({messageBody(uid, c.arrivingId, {{"content", "另一条"}, {"created_time", kTime + 60}})});
    auto row = stored(uid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content, c.taken ? "另一条" : noticeText);
    EXPECT_EQ(row->mId, c.taken ? c.arrivingId : 5);
    EXPECT_EQ(row->unread, c.taken ? 3 : 2);
    EXPECT_EQ(rowsToScreens.size(), c.taken ? 1u : 0u);
  }
}

TEST_F(SocketManagerTest, AFailedMarkAsReadShowsOnlyErrorsTheServerDidNotExplain) {
  struct Case {
    const char* name;
    bool transportFails;
    std::vector<std::string> toastsExpected;
  };
  const std::vector<Case> cases = {
      {"transport failure", true, {"服务器请求错误"}},
      {"server refusal", false, {}},
  };
  show("u");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    mztest::ScriptedHttp scripted;
    auto& stub = scripted->on("GET", "/mobile/api/read/message");
    if (c.transportFails) {
      stub.fail(platform::Error::kTimedOut);
    } else {
      stub.json({{"code", 500}, {"msg", "稍后再试"}});
    }
    push({messageBody("u", 1)});
    EXPECT_EQ(toasts, c.toastsExpected);
    EXPECT_EQ(received.size(), 1u) << "the message is handled on regardless";
    received.clear();
  }
}

TEST_F(SocketManagerTest, SoundsFollowThePreferences) {
  struct Case {
    bool sound, vibrate, phone;
    std::vector<int> played;
  };
  const std::vector<Case> cases = {
      {true, true, true, {4095, 1016}}, {true, false, true, {1016}}, {false, true, true, {4095}}, {true, true, false, {}}};
  auto& preferences = MZPreferenceDataManager::sharedInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sound << c.vibrate << c.phone);
    preferences.setUserInfoWithItem("1", c.sound);
    preferences.setUserInfoWithItem("5", c.vibrate);
    preferences.setUserInfoWithItem("11", c.phone);
    auto fresh = std::make_shared<MZRecordedAlertSound>();
    manager->setAlertSound(fresh);
    manager->playAlert();
    EXPECT_EQ(fresh->played(), c.played);
    // A pushed message reads the same preferences with the banner's in one read.
    auto pushed = std::make_shared<MZRecordedAlertSound>();
    manager->setAlertSound(pushed);
    manager->receiveMessage(messageBody("sounds", ++pushedId));
    mztest::settle();
    EXPECT_EQ(pushed->played(), c.played) << "a pushed message";
  }
}

TEST(RecordedAlertSound, KeepsTheNewestSoundsOnly) {
  MZRecordedAlertSound sound;
  const int kPlayed = static_cast<int>(3 * MZRecordedAlertSound::kKeptSounds);
  for (int i = 0; i < kPlayed; ++i) sound.playSystemSound(i);
  const auto played = sound.played();
  ASSERT_GE(played.size(), MZRecordedAlertSound::kKeptSounds);
  ASSERT_LT(played.size(), 2 * MZRecordedAlertSound::kKeptSounds);
  for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], kPlayed - static_cast<int>(played.size() - i));
}

TEST_F(SocketManagerTest, BadMessagesAreDroppedWithoutHarm) {
  storeConversation("u", 1);
  mztest::LogCapture log;
  push({messageBody("u", 1, {{"memo", nullptr}}), messageBody("u", 2, {{"created_time", "yesterday"}}),
        json{{"info_type", "no_such_event"}, {"uid", "u"}}, json{{"no_info_type", 1}}});
  server.send(line::line({{"reqType", 5}, {"status", 0}, {"user_mid", ++pushedId}, {"body", "[\"message\"]"}}));
  ASSERT_TRUE(waitFor([&] { return MZIMMobFX::sharedInstance()->newestId() == pushedId; }));
  push({messageBody("u", 3)});
  auto row = stored("u");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->unread, 2) << "only the good message counted";
  EXPECT_EQ(row->content, "你好");
  EXPECT_TRUE(log.contains("does not build"));
}

TEST_F(SocketManagerTest, ReleaseNoticeRewritesTheStoredConversation) {
  storeConversation("u", 4, true);
  const json texts = {{"own", "您释放了客户"}, {"other", "客户被释放"}};
  show("u");
  push({json{{"info_type", "release_own_fans_notice"}, {"uid", "u"}, {"operated_admin_id", 0}, {"release_admin_id", kMe},
             {"content", texts}}});
  auto own = stored("u");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->content, "您释放了客户");
  EXPECT_EQ(own->unread, 0);
  EXPECT_EQ(own->isNew, false);
  EXPECT_EQ(own->mId, MZSocketManager::kNoticeMessageId);
  EXPECT_EQ(toasts, std::vector<std::string>{"您释放了客户"});
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(std::get<json>(received[0])["release_admin_id"], kMe);

  push({json{{"info_type", "release_own_fans_notice"}, {"uid", "u"}, {"operated_admin_id", 3}, {"release_admin_id", 5},
             {"content", texts}}});
  EXPECT_EQ(stored("u")->unread, 1);
  EXPECT_EQ(stored("u")->content, "客户被释放");

  rowsToScreens.clear();
  push({json{{"info_type", "release_own_fans_notice"}, {"uid", "nobody"}, {"operated_admin_id", 3}, {"release_admin_id", 5},
             {"content", texts}},
        json{{"info_type", "release_own_fans_notice"}, {"uid", "u"}, {"operated_admin_id", kMe}, {"release_admin_id", kMe},
             {"content", texts}}});
  EXPECT_FALSE(stored("nobody")) << "a release notice does not create a row";
  EXPECT_TRUE(rowsToScreens.empty());
  EXPECT_EQ(stored("u")->unread, 1) << "a release by me of my own customer is ignored";
}

TEST_F(SocketManagerTest, HandOverNoticeChoosesItsTextAndCreatesMissingRows) {
  const json texts = {{"receive_other", "别人接待了"}, {"invite", "i"}, {"be_invited", "邀请你"}, {"other", "转给别人"}};
  auto notice = [&](const std::string& uid, json operated, json receivers, json extra = json::object()) {
    json body = {{"info_type", "receive_fans_notice"}, {"use_for", "mobile"}, {"uid", uid}, {"operated_admin_id", operated},
                 {"receive_admin_id", receivers}, {"content", texts}, {"fans_id", 11}, {"external_id", 12},
                 {"fans_nickname", "新客"}, {"is_new", true}, {"receive_time", 1767225600}};
    for (auto& [k, v] : extra.items()) body[k] = v;
    return body;
  };
  std::vector<std::pair<std::string, std::string>> waits;
  listening.add(manager->waitReceived.subscribe([&](const MZSocketManager::WaitNotice& notice) { waits.push_back({notice.text, notice.uid}); }));
  push({notice("a", 3, kMe),                                          // invited by another admin, single integer
        notice("b", 3, json::array({5, 6}), {{"register_type", "pelora"}}),  // handed to others
        notice("c", kMe, json::array({5})),                           // made by me to someone else: ignored
        notice("d", 0, json::array({kMe}), {{"register_type", "fenxiao"}}),  // received by me
        notice("e", 0, json::array({5})),                              // received by someone else
        notice("f", 3, 3, {{"use_for", "web"}})});                      // not for the app
  EXPECT_EQ(waits, (std::vector<std::pair<std::string, std::string>>{
                       {"邀请你", "a"}, {"转给别人", "b"}, {"", "d"}, {"别人接待了", "e"}}));
  EXPECT_EQ(manager->invitations(), std::vector<json>{json({{"uid", "a"}, {"content", "邀请你"}})});
  auto a = stored("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->unread, 1);
  EXPECT_EQ(a->registerType, "fenxiao");
  EXPECT_EQ(a->fansType, 7);
  EXPECT_EQ(a->isNew, true);
  EXPECT_EQ(stored("b")->registerType, "pelora");
  EXPECT_EQ(stored("d")->unread, 0);
  EXPECT_FALSE(stored("c"));
  EXPECT_FALSE(stored("f"));

  push({notice("a", 0, json::array({5}))});
  EXPECT_EQ(stored("a")->unread, 2) << "a stored row counts one more";
  EXPECT_EQ(stored("a")->content, "别人接待了");
}

TEST_F(SocketManagerTest, PreferenceWebAndWaitNoticesReachTheirPlaces) {
  json online;
  bool web = false;
  int webCalls = 0;
  listening.add(manager->onlineNotice.subscribe([&](const json& state) { online = state; }));
  listening.add(manager->webOnline.subscribe([&](bool on) {
    web = on;
    ++webCalls;
  }));
  int preferencePosts = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      MZSocketManager::kReceiveChangeNotifyKey, [&](const platform::Notification& n) {
        ++preferencePosts;
        EXPECT_EQ(n.userInfo["name"], "mobile_notice");
      });
  auto& data = MZMessageDataManager::sharedInstance();
  data.waitingPageRead({});
  auto waiting = std::make_shared<MZUserMessageModel>();
  waiting->uid = "w";
  waiting->message_unread_count = 1;
  waiting->type = "wait";
  data.messageChatReceive(waiting);
  push({json{{"info_type", "change_preferences"}, {"name", "online"}, {"content", "2"}},
        json{{"info_type", "change_preferences"}, {"name", "mobile_notice"}, {"content", false}},
        json{{"info_type", "web_login"}, {"use_for", "mobile"}, {"content", "web login"}},
        json{{"info_type", "web_logout"}, {"use_for", "pc"}, {"content", "web logout"}},
        json{{"info_type", "logout_notice"}},
        json{{"info_type", "del_wait_notice"}, {"delete_all", false}, {"uid", "w"}}});
  EXPECT_EQ(online, "2");
  EXPECT_EQ(MZPreferenceDataManager::sharedInstance().statusFromUserInfo(), "2");
  EXPECT_FALSE(MZPreferenceDataManager::sharedInstance().isOnFromUserInfoWithItem("11"));
  EXPECT_EQ(preferencePosts, 1);
  EXPECT_TRUE(web);
  EXPECT_EQ(webCalls, 1) << "web events for another device are ignored";
  EXPECT_TRUE(data.waitingRows()->empty());
  EXPECT_EQ(data.messages_unread_wait(), 0);
}

TEST_F(SocketManagerTest, ShopSwitchClosesAndReopensTheSocketAtOnce) {
  auto& data = MZMessageDataManager::sharedInstance();
  data.setMessages_unread_chat(4);
  manager->disconnectSocket();
  MZShopSwitchTesting::tellFollowers();
  signIn("tok-shop-8", 8);
  manager->initSocket();
  ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 2 && MZIMMobFX::sharedInstance()->connectionStatus() == 1; }));
  EXPECT_FALSE(data.messages_unread_chat()) << "the old shop's unread state is gone";
  ASSERT_TRUE(waitFor([&] { return server.requests(7).size() == 2; }));
  EXPECT_EQ(line::bodyOf(server.requests(7).back())["token"], "tok-shop-8");

  push({messageBody("u-new", 1)});
  EXPECT_EQ(stored("u-new")->unread, 1) << "pushes of the new connection are routed";
  for (int i = 0; i < 3; ++i) mztest::TestEnvironment::advance(1s);
  mztest::runUntil([] { return false; }, 50ms);
  EXPECT_EQ(server.connectionCount(), 2u) << "the old connection's close scheduled no reconnection";
}

}  // namespace

// Events queued while the store is busy share one context and one save; the rows and unread
// counts must come out exactly as when each event has a context and a save of its own.
TEST_F(SocketManagerTest, ABatchedStreamStoresWhatOneEventAtATimeStores) {
  const json texts = {{"own", "您释放了客户"}, {"other", "客户被释放"}, {"receive_other", "别人接待了"}, {"be_invited", "邀请你"}};
  // One stream of events over a few customers, the uid prefix filled in per run.
  std::mt19937 random(19);
  struct Event {
    int kind;
    int customer;
    int who;
  };
  std::vector<Event> stream;
  for (int i = 0; i < 300; ++i) stream.push_back({static_cast<int>(random() % 10), static_cast<int>(random() % 7), static_cast<int>(random() % 3)});
  auto bodyOf = [&](const Event& e, const std::string& prefix, std::int64_t mId) {
    const auto uid = prefix + std::to_string(e.customer);
    const std::int64_t admin = e.who == 0 ? kMe : 3;
    if (e.kind == 8) {
      return json{{"info_type", "release_own_fans_notice"}, {"uid", uid}, {"operated_admin_id", e.who == 1 ? 0 : 3},
                  {"release_admin_id", admin}, {"content", texts}};
    }
    if (e.kind == 9) {
      return json{{"info_type", "receive_fans_notice"}, {"use_for", "mobile"}, {"uid", uid}, {"operated_admin_id", e.who == 2 ? 0 : 3},
                  {"receive_admin_id", json::array({admin})}, {"content", texts}, {"fans_id", e.customer}, {"external_id", 1},
                  {"fans_nickname", "新客"}, {"is_new", e.who == 1}, {"receive_time", 1767225600 + mId}};
    }
    return messageBody(uid, mId, {{"admin_id", admin}, {"transmit", e.kind % 3 ? "in" : "out"}, {"content", "第" + std::to_string(mId) + "条"},
                                  {"type", e.kind == 7 ? "wait" : "own"}});
  };
  auto play = [&](const std::string& prefix, bool batched) {
    auto& lists = MZMessageDataManager::sharedInstance();
    lists.clearData();
    // The inbox's list stands in for the inbox, which lives above this library.
    auto inbox = std::make_shared<MZConversationList>();
    follow(inbox);
    lists.waitingPageRead({});
    lists.setMessages_unread_chat(0);
    lists.setMessages_unread_wait(0);
    // The store waits until every event has been routed, so the events queue up.
    manager->setStoreBatchLimit(batched ? MZSocketManager::kStoreBatchLimit : 1);
    std::promise<void> open;
    manager->queue().async([gate = open.get_future().share()] { gate.wait(); });
    std::int64_t mId = 0;
    for (const auto& e : stream) manager->receiveMessage(bodyOf(e, prefix, ++mId));
    open.set_value();
    mztest::settle();

    std::vector<std::string> out;
    auto context = MZChatStoreSupport::newContext();
    context->performAndWait([&] {
      for (const auto& row : MZChatStoreSupport::fetch(*context, {UserMessage::kEntityName, platform::Predicate::compare("uid", platform::Predicate::Op::BeginsWith, prefix), {{"uid", true}}, std::nullopt})) {
        auto model = UserMessage::convertMZUserMessageModel(*row);
        ASSERT_TRUE(model) << model.error();
        std::string text = (*model)->uid.substr(prefix.size());
        for (const auto& [key, value] : UserMessage::valuesOf(**model)) {
          if (key != "uid") text += " " + key + "=" + platform::describe(value);
        }
        // The lines it counted, which a batch reads and writes once for all of its events.
        text += " counted=";
        if (const auto* blob = std::get_if<platform::Blob>(&row->value(UserMessage::kCounted))) {
          for (const auto byte : blob->bytes) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
        }
        out.push_back(text);
      }
    });
    auto listed = [&](const std::optional<MZMessageDataManager::Rows>& rows) {
      std::string text;
      for (const auto& row : rows.value_or(MZMessageDataManager::Rows())) {
        text += row->uid.substr(prefix.size()) + ":" + std::to_string(row->message_unread_count) + " ";
      }
      return text;
    };
    out.push_back("chat " + listed(inbox->rows()) + "total " + std::to_string(lists.messages_unread_chat().value_or(-1)));
    out.push_back("wait " + listed(lists.waitingRows()) + "total " + std::to_string(lists.messages_unread_wait().value_or(-1)));
    return out;
  };
  const auto alone = play("one-", false);
  const auto batched = play("many-", true);
  ASSERT_GT(alone.size(), 5u) << "every customer has a row";
  EXPECT_EQ(batched, alone);
}
