#include <gtest/gtest.h>

#include <algorithm>

#include "chat/MZChatLine.h"
#include "chat/MZIMMobFX.h"
#include "tests/chat/ChatTestSupport.h"

// The socket client against a real chat server on loopback; time moves on the manual clock.
namespace {

using chattest::RecordingDelegate;
using mztest::TestEnvironment;
using nlohmann::json;
using namespace std::chrono_literals;
namespace line = mztest::chatline;

class SocketClientTest : public chattest::ChatTest {
 protected:
  std::shared_ptr<MZIMMobFX> client = MZIMMobFX::sharedInstance();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

  void SetUp() override {
    ChatTest::SetUp();
    client->setDelegate(delegate);
  }

  // Connects and waits for the access reply.
  void connect(const std::string& token = "tok") {
    const auto accepted = acceptedCount();
    client->initSocketWithToken(token, "dkf");
    ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == 1 && acceptedCount() == accepted + 1; }));
  }

  std::size_t acceptedCount() const {
    return static_cast<std::size_t>(std::count(delegate->results.begin(), delegate->results.end(), "建连成功"));
  }

  // One heartbeat tick, waiting until its reply has been handled (by default: an accepted reply).
  void beat(const std::function<bool()>& handled = {}) {
    const auto before = server.requests(1).size();
    TestEnvironment::advance(5s);
    ASSERT_TRUE(waitFor([&] { return server.requests(1).size() == before + 1; }));
    ASSERT_TRUE(waitFor(handled ? handled : [&] { return client->beatsWithoutReply() == 0; }));
  }

};

TEST_F(SocketClientTest, AccessComesFirstWithTheTokenEscapedAndHeartbeatsFollowEveryFiveSeconds) {
  const std::string token = "t\"o\\k";
  connect(token);
  client->initSocketWithToken(token, "dkf");  // while connected: nothing
  ASSERT_TRUE(waitFor([&] { return server.receivedCount() >= 1; }));
  const auto first = server.received().at(0);
  EXPECT_EQ(first.json["reqType"], 7);
  EXPECT_EQ(first.json["version"], 1);
  EXPECT_EQ(first.json["requestChannel"], "dkf");
  EXPECT_EQ(line::bodyOf(first.json), json({{"token", token}, {"endpoint", "ios"}}));

  TestEnvironment::advance(4999ms);
  EXPECT_TRUE(server.requests(1).empty());
  TestEnvironment::advance(1ms);
  ASSERT_TRUE(waitFor([&] { return server.requests(1).size() == 1 && client->beatsWithoutReply() == 0; }));
  beat();
  const auto beats = server.requests(1);
  ASSERT_EQ(beats.size(), 2u);
  EXPECT_EQ(beats[0], json({{"version", 1}, {"reqType", 1}, {"user_mid", 0}}));
  EXPECT_EQ(server.connectionCount(), 1u);
  EXPECT_EQ(client->beatsWithoutReply(), 0);
}

TEST_F(SocketClientTest, ReconnectsAfterOneToSixtyFourSecondsThenEverySixtyFourUntilTheServerIsBack) {
  server.stopListening();
  client->initSocketWithToken("tok", "dkf");
  ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == -1; }));
  // Seven attempts of the back-off, then five more a minute apart: the server stays away for
  // far longer than the back-off lasts.
  for (int n = 0; n < 12; ++n) {
    SCOPED_TRACE(n);
    const int step = std::min(n, 6);
    ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == -1 && client->reconnections() == std::min(n, 6) + 1; }));
    ASSERT_EQ(platform::RunLoop::main().pendingTimerCount(), 1u) << "an attempt is always due";
    const auto* failed = client->currentSocket().get();  // each attempt makes a socket of its own
    TestEnvironment::advance(std::chrono::seconds(1 << step) - 1ms);
    EXPECT_EQ(client->currentSocket().get(), failed) << "not yet due";
    TestEnvironment::advance(1ms);
    EXPECT_NE(client->currentSocket().get(), failed) << "the attempt starts when due";
  }
  ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == -1 && client->reconnections() == 7; }));

  server.startListening();
  TestEnvironment::advance(64s);
  ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == 1 && acceptedCount() == 1; }));
  EXPECT_EQ(client->reconnections(), 0);
}

TEST_F(SocketClientTest, RefusedHeartbeatsStopTheTimerAtTheFourthTickButKeepTheConnection) {
  connect();
  server.on(1, [](const json&) { return std::vector<std::string>{line::heartbeatReply(1, 0)}; });
  for (std::size_t tick = 1; tick <= 4; ++tick) {
    beat([&] { return delegate->results.size() == 1 + tick; });
  }
  EXPECT_EQ(client->beatsWithoutReply(), 3);
  EXPECT_FALSE(client->beating());
  TestEnvironment::advance(5s);
  mztest::runUntil([] { return false; }, 50ms);
  EXPECT_EQ(server.requests(1).size(), 4u);
  EXPECT_EQ(client->connectionStatus(), 1);
  EXPECT_EQ(server.connectionCount(), 1u);
  EXPECT_TRUE(delegate->hasResult("请求响应超时"));
}

TEST_F(SocketClientTest, UnansweredHeartbeatsCarryOverToTheNextConnectionAndHealThroughTheReadTimeOut) {
  connect();
  server.on(1, [](const json&) { return std::vector<std::string>{line::heartbeatReply(1, 0)}; });
  for (std::size_t tick = 1; tick <= 4; ++tick) {
    beat([&] { return delegate->results.size() == 1 + tick; });
  }
  ASSERT_FALSE(client->beating());
  server.on(1, [](const json&) { return std::vector<std::string>{line::heartbeatReply(0, 0)}; });

  server.drop();
  ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == -1; }));
  TestEnvironment::advance(1s);
  ASSERT_TRUE(waitFor([&] { return acceptedCount() == 2; }));
  EXPECT_EQ(client->beatsWithoutReply(), 3) << "a new connection keeps the count";
  beat();  // the first tick sends its heartbeat and stops the new timer; its reply clears the count
  EXPECT_FALSE(client->beating());
  EXPECT_EQ(client->connectionStatus(), 1);

  // Without heartbeats nothing arrives: the waiting read times out and the next connection beats.
  TestEnvironment::advance(10s);
  ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == -1; }));
  TestEnvironment::advance(1s);
  ASSERT_TRUE(waitFor([&] { return acceptedCount() == 3; }));
  beat();
  EXPECT_TRUE(client->beating());
  EXPECT_EQ(server.connectionCount(), 3u);
}

TEST_F(SocketClientTest, LostMessagesAreAskedForAndHandedOnInOrder) {
  connect();
  server.push(10, {{"n", 10}});
  ASSERT_TRUE(waitFor([&] { return client->newestId() == 10; }));
  for (std::int64_t id = 11; id <= 14; ++id) server.storeMessage(id, {{"n", id}});
  beat();  // the reply names 14: 11 to 13 are missing
  ASSERT_TRUE(waitFor([&] { return delegate->bodies.size() == 4; }));
  const auto asked = server.requests(5);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(line::bodyOf(asked[0]), json({{"missing_msgs", {11, 12, 13}}}));
  std::vector<std::int64_t> got;
  for (const auto& b : delegate->bodies) got.push_back(b["n"]);
  EXPECT_EQ(got, (std::vector<std::int64_t>{10, 11, 12, 13}));
  EXPECT_TRUE(client->pendingRequests().empty()) << "the replies closed the request";
  EXPECT_EQ(client->newestId(), 14) << "the re-sent lines leave the newest id the reply named";
  beat();
  EXPECT_EQ(server.requests(5).size(), 1u) << "the newest id known asks for nothing";
}

TEST_F(SocketClientTest, AnUnansweredLostMessageRequestIsDroppedAfterFifteenSeconds) {
  connect();
  server.push(10, {{"n", 10}});
  ASSERT_TRUE(waitFor([&] { return client->newestId() == 10; }));
  server.silence(5);
  server.storeMessage(13, {{"n", 13}});
  beat([&] { return client->pendingRequests().size() == 1; });
  ASSERT_TRUE(waitFor([&] { return server.requests(5).size() == 1; }));
  EXPECT_EQ(client->pendingRequests().size(), 1u);
  beat();
  beat();  // 10 s after the request
  EXPECT_EQ(client->pendingRequests().size(), 1u);
  beat();  // 15 s
  EXPECT_TRUE(client->pendingRequests().empty());
  EXPECT_TRUE(client->pendingRequestIds().empty());
  EXPECT_EQ(server.requests(5).size(), 1u) << "a timed-out request is not repeated";
}

TEST_F(SocketClientTest, BrokenLinesAreSkippedAndTheConnectionKept) {
  connect();
  mztest::LogCapture log;
  server.send("{\"reqType\":5,\"body\r\n");
  server.send("[1,2]\r\n");
  server.send("{\"reqType\":42}\r\n");
  server.send("\xff\xfe\r\n");
  server.send(line::push(7, json()));                                               // body not an object
  server.send(line::line({{"reqType", 5}, {"status", 0}, {"user_mid", 8}, {"body", "{bad"}}));  // body not JSON
  server.sendSplit(line::push(9, {{"n", 9}}), {3, 10, 20});
  ASSERT_TRUE(waitFor([&] { return delegate->bodies.size() == 1; }));
  EXPECT_EQ(delegate->bodies[0], json({{"n", 9}}));
  EXPECT_EQ(client->newestId(), 9);
  EXPECT_EQ(client->connectionStatus(), 1);
  EXPECT_EQ(server.connectionCount(), 1u);
  EXPECT_TRUE(log.contains("skipped a line"));
}

TEST_F(SocketClientTest, AFloodOfEmptyAndDeepLinesLeavesFewWarningsAndNoTimers) {
  connect();
  mztest::LogCapture log;
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += "\r\n";
  // A line nesting 24,000 levels, and a notice whose body does: both skipped, neither a crash.
  flood += std::string(24000, '[') + std::string(24000, ']') + "\r\n";
  const std::string deepBody = std::string(24000, '{') + std::string(24000, '}');
  flood += line::line({{"reqType", 5}, {"status", 0}, {"user_mid", 8}, {"body", deepBody}});
  server.send(flood);
  server.send(line::push(9, {{"n", 9}}));
  ASSERT_TRUE(waitFor([&] { return delegate->bodies.size() == 1; }));
  EXPECT_EQ(client->connectionStatus(), 1);
  EXPECT_LE(log.lines().size(), 10u) << "one warning per line would be 20,002";
  // Every served read cancelled its 10 s time-out; the loop does not keep them.
  EXPECT_LT(platform::RunLoop::main().heldTimerCount(), 1000u);
}

TEST_F(SocketClientTest, BreaksEndInTheBackOff) {
  struct Case {
    const char* name;
    std::function<void(mztest::ChatTestServer&)> breakIt;
    std::chrono::seconds lossAfter;  // clock time until the client notices
  };
  const std::vector<Case> cases = {
      {"over-long line", [](auto& s) { s.send(std::string(50001, 'x')); }, 0s},
      {"closed mid-line", [](auto& s) {
         s.send("{\"reqType\":5,\"user_mid\":3");
         s.drop();
       }, 0s},
      {"reset", [](auto& s) { s.reset(); }, 0s},
      {"stalled: the waiting read times out", [](auto& s) { s.stall(true); }, 10s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (client) client->disconnectSocket();
    client = std::make_shared<MZIMMobFX>();
    client->setDelegate(delegate);
    delegate->results.clear();
    server.stall(false);
    const auto connections = server.connectionCount();
    connect();
    c.breakIt(server);
    if (c.lossAfter.count() > 0) {
      mztest::runUntil([] { return false; }, 50ms);
      TestEnvironment::advance(c.lossAfter - 1s);
      EXPECT_EQ(client->connectionStatus(), 1);
      TestEnvironment::advance(1s);
      server.stall(false);
    }
    ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == -1; }));
    EXPECT_EQ(client->reconnections(), 1);
    TestEnvironment::advance(1s);
    ASSERT_TRUE(waitFor([&] { return server.connectionCount() == connections + 2 && acceptedCount() == 2; }));
    std::vector<mztest::ChatTestServer::Received> onNew;
    ASSERT_TRUE(waitFor([&] {
      onNew.clear();
      for (auto& r : server.received()) {
        if (r.connection == connections + 1) onNew.push_back(r);
      }
      return !onNew.empty();
    }));
    EXPECT_EQ(onNew.front().json["reqType"], 7) << "a new connection starts with access";
  }
}

TEST_F(SocketClientTest, ServerCloseEndsTheConnectionWithoutReconnecting) {
  connect();
  server.send(line::serverClose());
  ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == -1; }));
  EXPECT_EQ(client->reconnections(), 0);
  for (int i = 0; i < 30; ++i) TestEnvironment::advance(5s);
  mztest::runUntil([] { return false; }, 50ms);
  EXPECT_EQ(server.connectionCount(), 1u);
  EXPECT_EQ(client->connectionStatus(), -1);

  connect();
  EXPECT_EQ(server.connectionCount(), 2u) << "the system may connect again";
}

TEST_F(SocketClientTest, CloseThenOpenAtOnceUsesANewConnectionAndIgnoresTheOldOne) {
  connect();
  client->disconnectSocket();
  EXPECT_EQ(client->connectionStatus(), -1);
  client->initSocketWithToken("tok2", "dkf");
  ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == 1 && server.connectionCount() == 2; }));
  for (int i = 0; i < 3; ++i) beat();
  EXPECT_EQ(server.connectionCount(), 2u) << "the old connection's close scheduled nothing";
  EXPECT_EQ(line::bodyOf(server.requests(7).back())["token"], "tok2");
}

TEST_F(SocketClientTest, CloseWhileWaitingToReconnectCancelsTheAttempt) {
  connect();
  server.drop();
  ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == -1; }));
  client->disconnectSocket();
  EXPECT_EQ(client->reconnections(), -1);
  TestEnvironment::advance(2s);
  mztest::runUntil([] { return false; }, 50ms);
  EXPECT_EQ(server.connectionCount(), 1u);
}

}  // namespace
