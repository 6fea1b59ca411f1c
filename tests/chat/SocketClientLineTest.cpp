#include <gtest/gtest.h>

#include <sstream>

#include "chat/MZChatLine.h"
#include "chat/MZIMMobFX.h"
#include "tests/chat/ChatTestSupport.h"

// The socket client's handling of server lines, without a connection: what it reports, hands on
// and keeps. Lines it would write go nowhere here; the pending request lists show them.
namespace {

using chattest::RecordingDelegate;
using nlohmann::json;
namespace line = mztest::chatline;

struct SocketClientLines : ::testing::Test {
  std::shared_ptr<MZIMMobFX> client = std::make_shared<MZIMMobFX>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  void SetUp() override { client->setDelegate(delegate); }
  void feed(const std::string& bytes) { client->handleLine(bytes.substr(0, bytes.size() - 2)); }
};

TEST_F(SocketClientLines, FailureStatusesAreReportedWithTheirTexts) {
  struct Case {
    std::string line;
    const char* text;
  };
  const std::vector<Case> cases = {
      {line::heartbeatReply(1, 5), "请求响应超时"},
      {line::push(5, json::object(), 3), "信道接入错误"},
      {line::push(5, json::object(), 2), "服务器内部错误"},
      {line::push(5, json::object(), 1), "请求超时"},
      {line::accessReply(2), "服务器内部错误"},
      {line::accessReply(1), "请求超时"},
      {line::accessReply(3), "信道接入错误"},
      {line::accessReply(0), "建连成功"},
      {line::maintenance(), "服务端维护更新，重启，友好关闭"},
      {line::resend("r", 5, json::object(), 1), "接收消息失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    delegate->results.clear();
    feed(c.line);
    EXPECT_EQ(delegate->results, std::vector<std::string>{c.text});
    EXPECT_TRUE(delegate->bodies.empty());
    EXPECT_EQ(client->newestId(), 0) << "failure statuses change no state";
  }
}

TEST_F(SocketClientLines, HeartbeatReplyRunsTheGapCheck) {
  struct Case {
    const char* name;
    std::int64_t known;
    std::int64_t replied;
    std::vector<std::int64_t> asked;  // empty: no request
    std::int64_t after;
  };
  const std::vector<Case> cases = {
      {"gap of three", 10, 14, {11, 12, 13}, 14},
      {"next id", 10, 11, {}, 11},
      {"same id", 10, 10, {}, 10},
      {"nothing known yet", 0, 14, {}, 14},
      {"older id keeps the newest", 14, 12, {}, 14},
      {"one missing", 10, 12, {11}, 12},
      {"beyond 32 bits", 3000000000LL, 3000000002LL, {3000000001LL}, 3000000002LL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client->resume(c.known, {}, 2);
    feed(line::heartbeatReply(0, c.replied));
    EXPECT_EQ(client->beatsWithoutReply(), 0);
    EXPECT_EQ(client->newestId(), c.after);
    if (c.asked.empty()) {
      EXPECT_TRUE(client->pendingRequests().empty());
    } else {
      ASSERT_EQ(client->pendingRequests().size(), 1u);
      EXPECT_EQ(client->pendingRequests()[0].missing_msgs, c.asked);
      EXPECT_EQ(client->pendingRequestIds(), std::vector<std::string>{client->pendingRequests()[0].reqId});
    }
  }
}

TEST_F(SocketClientLines, ADamagedIdAsksOnlyForTheNewestOfAHugeGap) {
  client->resume(10);
  feed(line::heartbeatReply(0, 9000000000000000000LL));
  ASSERT_EQ(client->pendingRequests().size(), 1u);
  const auto& asked = client->pendingRequests()[0].missing_msgs;
  ASSERT_EQ(asked.size(), MZIMMobFX::kMaxLostIds);
  EXPECT_EQ(asked.back(), 9000000000000000000LL - 1);
  EXPECT_EQ(client->newestId(), 9000000000000000000LL);
}

TEST_F(SocketClientLines, RepliesWithoutAnIdKeepTheNewestKnownId) {
  client->resume(10);
  feed(line::line({{"reqType", 1}, {"status", 0}, {"body", "{}"}}));
  feed(line::line({{"reqType", 1}, {"status", 0}, {"body", "not json"}}));
  feed(line::line({{"reqType", 5}, {"status", 0}, {"body", "{}"}}));
  EXPECT_EQ(client->newestId(), 10);
  EXPECT_TRUE(client->pendingRequests().empty());
}

TEST_F(SocketClientLines, PushSetsTheIdWithoutAskingAndAResendClosesItsRequest) {
  client->resume(10);
  feed(line::push(20, {{"n", 1}}));
  EXPECT_EQ(client->newestId(), 20);
  EXPECT_TRUE(client->pendingRequests().empty()) << "pushes never ask for lost messages";
  feed(line::push(21, json()));  // a body that is not an object still moves the id
  EXPECT_EQ(client->newestId(), 21);
  EXPECT_EQ(delegate->bodies, std::vector<json>{json({{"n", 1}})});

  client->resume(14, {{"a", {11}, 1}, {"b", {12}, 2}, {"a", {13}, 3}});
  ASSERT_EQ(client->pendingRequestIds(), (std::vector<std::string>{"a", "b", "a"}));
  feed(line::resend("a", 12, {{"n", 2}}));
  EXPECT_EQ(client->newestId(), 14) << "a re-sent older message keeps the newest id";
  ASSERT_EQ(client->pendingRequests().size(), 2u);
  EXPECT_EQ(client->pendingRequests()[0].serial, 2u) << "the first pending request with the id is closed";
  EXPECT_EQ(client->pendingRequestIds(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(delegate->bodies.back()["n"], 2);
}

// The usual message is read straight into its model; a delegate that takes only JSON still gets
// the body's object.
TEST_F(SocketClientLines, AUsualMessageReachesADelegateThatTakesJsonAsItsBody) {
  const auto body = chattest::messageBody("u1", 5, {{"avatar", "a.png"}});
  feed(line::push(30, body));
  EXPECT_EQ(delegate->bodies, std::vector<json>{body});
  EXPECT_EQ(client->newestId(), 30);
}

TEST_F(SocketClientLines, UnknownAndBrokenLinesChangeNothing) {
  mztest::LogCapture log;
  client->resume(10);
  for (const std::string& bytes : {std::string("{oops"), std::string("[]"), std::string(R"({"reqType":99,"body":"{}"})"),
                                  std::string("\xc3\x28"), std::string()}) {
    client->handleLine(bytes);
  }
  EXPECT_EQ(client->newestId(), 10);
  EXPECT_TRUE(delegate->bodies.empty());
  EXPECT_TRUE(delegate->results.empty());
  EXPECT_TRUE(log.contains("skipped a line"));
}

// A message can come twice: a heartbeat reply may name ids whose pushes are still on their way, so
// the client asks for them and then gets each pushed and re-sent. Each message is handed on once,
// whatever the order; notices (which carry the newest message's id) and messages without an id are
// always handed on, and closing the connection for good forgets the ids (another shop's lines have
// ids of their own).
TEST_F(SocketClientLines, AMessageThatArrivesTwiceIsHandedOnOnce) {
  struct Case {
    const char* name;
    // P<id> pushed, R<id> re-sent, N<id> a notice pushed with that id, U a message pushed without
    // an id (m_id 99), X closed for good
    std::string arrivals;
    std::vector<std::int64_t> handedOn;  // the messages' m_id; 0 for a notice
  };
  const std::vector<Case> cases = {
      {"pushed, then re-sent", "P1 P2 R1 R2", {1, 2}},
      {"re-sent, then pushed", "R1 R2 P1 P2", {1, 2}},
      {"interleaved", "P2 R1 R2 P1", {2, 1}},
      {"the same push twice", "P1 P1", {1}},
      {"re-sent for two requests", "R1 R1 P2", {1, 2}},
      {"gaps filled from both sides", "P1 P5 R3 R2 R4 P3 P4 P2 P6", {1, 5, 3, 2, 4, 6}},
      {"older than every other", "P10 R9 P9 R8 P10", {10, 9, 8}},
      {"a genuinely missed message re-sent late", "P1 P3 R2", {1, 3, 2}},
      {"notices carry the newest message's id", "P1 N1 N1 P2 N2", {1, 0, 0, 2, 0}},
      {"messages without an id", "U U P1", {99, 99, 1}},
      {"closed for good in between", "P1 X P1 R1", {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client = std::make_shared<MZIMMobFX>();
    client->setDelegate(delegate);
    delegate->bodies.clear();
    std::istringstream words(c.arrivals);
    for (std::string w; words >> w;) {
      const std::int64_t id = w.size() > 1 ? std::stoll(w.substr(1)) : 0;
      if (w[0] == 'P') feed(line::push(id, chattest::messageBody("u", id)));
      if (w[0] == 'R') feed(line::resend("r", id, chattest::messageBody("u", id)));
      if (w[0] == 'N') feed(line::push(id, {{"info_type", "web_login"}, {"use_for", "mobile"}, {"content", "web login"}}));
      if (w[0] == 'U') {
        feed(line::line({{"reqType", 5}, {"status", 0}, {"body", chattest::messageBody("u", 99).dump()}}));
      }
      if (w[0] == 'X') client->disconnectSocket();
    }
    std::vector<std::int64_t> got;
    for (const auto& b : delegate->bodies) got.push_back(b.value("m_id", std::int64_t{0}));
    EXPECT_EQ(got, c.handedOn);
  }
}

// Lines may come out of order (a re-sent older message, a late push): the newest id only moves
// forward, one lost-message request is out at a time (ids found missing meanwhile wait for it to
// be answered or dropped, and those pushed meanwhile are not asked for), and a gap once asked for
// is not asked again. Before, every older line set the newest id back to its own, and the next
// heartbeat asked for everything after it again.
TEST_F(SocketClientLines, TheNewestIdOnlyMovesForwardAndOneLostMessageRequestIsOut) {
  struct Case {
    const char* name;
    // H<id> a heartbeat reply naming the newest id, P<id> pushed, R<id> re-sent for the request
    // out, T the 15 s after which a request is dropped; the client knows 10 at first
    std::string arrivals;
    std::vector<std::vector<std::int64_t>> asked;  // the requests sent, in order
    std::int64_t newest;
  };
  const std::vector<Case> cases = {
      {"a re-sent older line does not move the id back", "H14 P20 R11 H20", {{11, 12, 13}}, 20},
      {"nor does a late push", "P20 P15 H20", {}, 20},
      {"nor do the lines of a slow answer after a push far ahead", "H14 P3000 R11 H3000 R12 H3000 R13 H3000", {{11, 12, 13}}, 3000},
      {"a gap found while a request is out waits for its answer", "H14 H18", {{11, 12, 13}}, 18},
      {"and is asked once the answer comes", "H14 H18 R11 H18", {{11, 12, 13}, {15, 16, 17}}, 18},
      {"or once the request is dropped", "H14 H18 T H18", {{11, 12, 13}, {15, 16, 17}}, 18},
      {"waiting ids pushed meanwhile are not asked", "H14 H18 P15 P16 P17 R11", {{11, 12, 13}}, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client = std::make_shared<MZIMMobFX>();
    client->setDelegate(delegate);
    client->resume(10);
    std::vector<std::vector<std::int64_t>> asked;
    std::uint64_t lastSerial = 0;
    std::istringstream words(c.arrivals);
    for (std::string w; words >> w;) {
      const std::int64_t id = w.size() > 1 ? std::stoll(w.substr(1)) : 0;
      if (w[0] == 'H') feed(line::heartbeatReply(0, id));
      if (w[0] == 'P') feed(line::push(id, chattest::messageBody("u", id)));
      if (w[0] == 'R') {
        feed(line::resend(client->pendingRequests().empty() ? "none" : client->pendingRequests().front().reqId, id, chattest::messageBody("u", id)));
      }
      if (w[0] == 'T') mztest::TestEnvironment::advance(MZIMMobFX::kPendingRequestTimeout);
      ASSERT_LE(client->pendingRequests().size(), 1u) << "after " << w;
      for (const auto& request : client->pendingRequests()) {
        if (request.serial > lastSerial) asked.push_back(request.missing_msgs);
        lastSerial = std::max(lastSerial, request.serial);
      }
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(client->newestId(), c.newest);
  }
}

// Scattered ids keep at most kMaxRanges ranges: the oldest are forgotten, the newer still known.
TEST(DeliveredIds, ScatteredIdsForgetTheOldestRangesOnly) {
  MZIMMobFX::DeliveredIds ids;
  const auto ranges = static_cast<std::int64_t>(MZIMMobFX::DeliveredIds::kMaxRanges);
  for (std::int64_t n = 0; n <= ranges; ++n) ASSERT_TRUE(ids.take(2 * n));
  EXPECT_EQ(ids.rangeCount(), MZIMMobFX::DeliveredIds::kMaxRanges);
  EXPECT_FALSE(ids.take(2)) << "the second oldest is still known";
  EXPECT_FALSE(ids.take(2 * ranges));
  EXPECT_TRUE(ids.take(0)) << "the oldest was forgotten";
}

}  // namespace
