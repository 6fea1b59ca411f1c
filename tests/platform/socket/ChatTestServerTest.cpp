/*
 * Checks the chat test server against a plain line client, along with the helpers that build its
 * lines. A Peer connects, writes JSON lines and reads the replies, while the test steers the
 * server by storing, pushing, scripting or stalling and then looks at what it recorded. The two
 * sides run asynchronously, so a test waits with runUntil for a count or an event before it
 * changes the server's behaviour. That a request got no answer is shown by sending another one and
 * finding its answer to be the next line.
 */
#include <gtest/gtest.h>

#include <asio.hpp>

#include "platform/socket/TcpClient.h"
#include "tests/platform/socket/SocketTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/chat/ChatLines.h"
#include "tests/support/chat/ChatTestServer.h"

using namespace std::chrono_literals;
using mztest::ChatTestServer;
using nlohmann::json;
using platform::TcpClient;
using sockettest::Recorder;

namespace {

// A bare line client, to see the server exactly as a chat client would.
struct Peer {
  explicit Peer(ChatTestServer& server) {
    // Taken before connecting, so that the wait below looks for one connection more than there
    // was; this also works for a second Peer on the same server.
    const auto accepted = server.connectionCount();
    socket = TcpClient::create(recorder);
    EXPECT_TRUE(socket->connect(server.host(), server.port(), 30s).ok());
    // The handshake ends before the server has taken the connection; what it sends before then is lost.
    EXPECT_TRUE(mztest::runUntil([&] { return recorder->connected && server.connectionCount() > accepted; }));
  }
  void send(const json& line) { EXPECT_TRUE(socket->writeLine(line.dump()).ok()); }
  // Reads the next n lines as JSON.
  std::vector<json> read(std::size_t n) {
    // Starts after the lines already recorded, so earlier replies are not returned again.
    const std::size_t from = recorder->lines.size();
    for (std::size_t i = 0; i < n; ++i) socket->readLine(10s);
    EXPECT_TRUE(mztest::runUntil([&] { return recorder->lines.size() >= from + n; }));
    std::vector<json> out;
    // With exceptions switched off, a line that is not JSON becomes a discarded value instead of a
    // throw.
    for (std::size_t i = from; i < recorder->lines.size(); ++i) out.push_back(json::parse(recorder->lines[i], nullptr, false));
    return out;
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<TcpClient> socket;
};

// The body is JSON text inside a JSON string, so it is encoded twice. The quote in the token
// checks that escaping survives both layers.
json access(const std::string& reqId) {
  return {{"version", 1}, {"reqType", 7}, {"reqId", reqId}, {"requestChannel", "dkf"},
          {"body", json{{"token", "t\"k"}, {"endpoint", "ios"}}.dump()}};
}
json heartbeat(std::int64_t mid) { return {{"version", 1}, {"reqType", 1}, {"user_mid", mid}}; }
json lostRequest(const std::string& reqId, const json& ids) {
  return {{"version", 1}, {"reqType", 5}, {"reqId", reqId}, {"body", json{{"missing_msgs", ids}}.dump()}};
}

TEST(ChatTestServer, BuiltInAnswersSpeakTheLineProtocol) {
  ChatTestServer server;
  Peer peer(server);

  peer.send(access("2026001120000"));
  auto reply = peer.read(1).at(0);
  EXPECT_EQ(reply["reqType"], 7);
  EXPECT_EQ(reply["status"], 0);
  EXPECT_EQ(reply["reqId"], "2026001120000");
  EXPECT_TRUE(reply["body"].is_string());

  // Storing makes 11 and 12 known to the server without sending them. That is why the next line
  // the peer reads is the pushed 10, and why the heartbeat is answered with 12.
  server.storeMessage(11, {{"info_type", "message"}, {"content", "missed"}});
  server.storeMessage(12, {{"info_type", "message"}, {"content", "missed too"}});
  server.push(10, {{"info_type", "message"}, {"content", "你好"}});
  auto pushed = peer.read(1).at(0);
  EXPECT_EQ(pushed["reqType"], 5);
  EXPECT_EQ(pushed["user_mid"], 10);
  EXPECT_EQ(mztest::chatline::bodyOf(pushed)["content"], "你好");

  peer.send(heartbeat(10));
  auto beat = peer.read(1).at(0);
  EXPECT_EQ(beat["reqType"], 1);
  EXPECT_EQ(beat["status"], 0);
  EXPECT_EQ(mztest::chatline::bodyOf(beat)["user_mid"], 12) << "the newest message the server knows";

  // Three ids are asked for but two lines are expected, 11 and then 12. Resent messages come as
  // reqType 11, unlike the pushed one with 5.
  peer.send(lostRequest("R1", {11, 99, 12}));
  auto resent = peer.read(2);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(resent[i]["reqType"], 11);
    EXPECT_EQ(resent[i]["status"], 0);
    EXPECT_EQ(resent[i]["reqId"], "R1");
    EXPECT_EQ(mztest::chatline::bodyOf(resent[i])["user_mid"], i == 0 ? 11 : 12) << "unknown id 99 skipped";
  }
  EXPECT_EQ(mztest::chatline::bodyOf(resent[0])["content"], "missed");

  auto requests = server.requests(7);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(mztest::chatline::bodyOf(requests[0])["token"], "t\"k");
}

TEST(ChatTestServer, ScriptedAnswersComeBeforeBuiltInOnesAndStallingSilencesAll) {
  ChatTestServer server;
  // Status 3 is given once, then the standing script gives 2 each time; the built-in answer would
  // carry 0.
  server.once(7, [](const json& r) { return std::vector<std::string>{mztest::chatline::accessReply(3, r["reqId"])}; });
  server.on(7, [](const json&) { return std::vector<std::string>{mztest::chatline::accessReply(2)}; });
  server.silence(1);
  Peer peer(server);

  for (int expected : {3, 2, 2}) {
    SCOPED_TRACE(expected);
    peer.send(access("A"));
    EXPECT_EQ(peer.read(1).at(0)["status"], expected);
  }

  // Nothing answers the heartbeat: the next line read is the answer to the request after it.
  peer.send(heartbeat(1));
  peer.send(lostRequest("L", {1}));
  // The server must have seen L before message 1 is stored. Otherwise it could find the message
  // and answer L, and the read below would get that line instead of the one for L2.
  ASSERT_TRUE(mztest::runUntil([&] { return server.requests(5).size() == 1; }));
  server.storeMessage(1, json::object());  // only now is there something to send again
  peer.send(lostRequest("L2", {1}));
  EXPECT_EQ(peer.read(1).at(0)["reqId"], "L2");

  server.stall(true);
  peer.send(lostRequest("S", {1}));
  // Three requests of type 5 by now: L, L2 and S. Waiting until S is recorded keeps it from being
  // handled after the stall is lifted.
  ASSERT_TRUE(mztest::runUntil([&] { return server.requests(5).size() == 3; }));
  server.stall(false);
  peer.send(lostRequest("T", {1}));
  EXPECT_EQ(peer.read(1).at(0)["reqId"], "T") << "the stalled request stays unanswered";
}

// A broken request is recorded and left unanswered; the connection carries on.
TEST(ChatTestServer, MalformedRequestsGetNoAnswerAndKeepTheConnection) {
  ChatTestServer server;
  // Message 1 exists, so a server that tolerated one of the broken id lists could resend it under
  // reqId "x", and the first read below would show it.
  server.storeMessage(1, {{"content", "kept"}});
  Peer peer(server);
  const std::vector<std::pair<std::string, json>> cases = {
      {"body not a string", {{"reqType", 5}, {"reqId", "x"}, {"body", {{"missing_msgs", {1}}}}}},
      {"body not JSON", {{"reqType", 5}, {"reqId", "x"}, {"body", "{missing"}}},
      {"ids not a list", {{"reqType", 5}, {"reqId", "x"}, {"body", json{{"missing_msgs", "1"}}.dump()}}},
      {"ids of the wrong type", {{"reqType", 5}, {"reqId", "x"}, {"body", json{{"missing_msgs", {"1", 1.5}}}.dump()}}},
      {"reqType not a number", {{"reqType", "7"}, {"reqId", "x"}}},
      {"not an object", json::array({1, 2})},
  };
  for (const auto& [name, request] : cases) peer.send(request);
  peer.send(lostRequest("after", {1}));
  auto answer = peer.read(1).at(0);
  EXPECT_EQ(answer["reqId"], "after") << "the first answer is the one to the sound request";
  EXPECT_EQ(mztest::chatline::bodyOf(answer)["content"], "kept");
  // Six broken lines and one sound one make 7. The single connection checked next shows that the
  // client was not dropped and accepted anew.
  ASSERT_TRUE(mztest::runUntil([&] { return server.receivedCount() == cases.size() + 1; }));
  EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(ChatTestServer, RecordsEveryLinePerConnectionBrokenOnesIncluded) {
  ChatTestServer server;
  Peer first(server);
  // Written raw with its own terminator, because send() takes a JSON value and could not produce
  // this line.
  first.socket->write("not json\r\n");
  first.send(access("one"));
  // Waiting for this answer makes sure the first connection's lines have been handled before the
  // second connection replaces it.
  first.read(1);

  Peer second(server);
  second.send(access("two"));
  second.read(1);
  ASSERT_TRUE(mztest::runUntil([&] { return first.recorder->disconnected.has_value(); }))
      << "one client at a time: the newer connection replaces the older";

  ASSERT_TRUE(mztest::runUntil([&] { return server.receivedCount() == 3; }));
  auto received = server.received();
  EXPECT_EQ(received[0].connection, 0u);
  EXPECT_EQ(received[0].line, "not json");
  EXPECT_TRUE(received[0].json.is_null());
  EXPECT_EQ(received[1].json["reqId"], "one");
  EXPECT_EQ(received[2].connection, 1u);
  EXPECT_EQ(received[2].json["reqId"], "two");
}

// Whatever byte the server's writes are cut at, the client reads the same line.
TEST(ChatTestServer, LineSentInChunksArrivesWholeAtEveryCut) {
  ChatTestServer server;
  Peer peer(server);
  // The id is 2 to the power of 32, so squeezing it into 32 bits would turn it into 0.
  const std::string line = mztest::chatline::push(4'294'967'296, {{"info_type", "message"}, {"content", "分"}});
  // Cuts 0 and line.size() leave one piece empty, and line.size() - 1 falls between CR and LF.
  // Counting both ends, line.size() + 1 copies are sent.
  for (std::size_t cut = 0; cut <= line.size(); ++cut) server.sendSplit(line, {cut});
  auto lines = peer.read(line.size() + 1);
  ASSERT_EQ(lines.size(), line.size() + 1);
  for (std::size_t cut = 0; cut < lines.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(lines[cut]["user_mid"], 4'294'967'296);
  }
}

TEST(ChatTestServer, ListeningCanBeSwitchedOffAndOnAtTheSamePort) {
  ChatTestServer server;
  const auto port = server.port();
  server.stopListening();
  {
    // Another program asking for that port meanwhile is not given it: tests run side by side.
    asio::io_context io;
    asio::ip::tcp::acceptor other(io);
    other.open(asio::ip::tcp::v4());
    // Even with address reuse allowed the bind has to fail, which shows that the port stays taken
    // while the server is not listening.
    other.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    asio::error_code taken;
    other.bind({asio::ip::make_address("127.0.0.1"), port}, taken);
    EXPECT_EQ(taken, asio::error::address_in_use);
  }
  auto refused = std::make_shared<Recorder>();
  auto socket = TcpClient::create(refused);
  // connect() only starts the attempt and so succeeds here; the refusal is reported later through
  // the recorder.
  ASSERT_TRUE(socket->connect(server.host(), port, 30s).ok());
  ASSERT_TRUE(mztest::runUntil([&] { return refused->disconnected.has_value(); }));
  EXPECT_FALSE(refused->connected);

  server.startListening();
  EXPECT_EQ(server.port(), port);
  Peer peer(server);
  EXPECT_TRUE(peer.recorder->connected);
  // The refused attempt is not counted, so the Peer is the first connection.
  EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(ChatLines, ServerLinesAreOneJsonObjectWithABodyOfJsonText) {
  struct Case {
    std::string name;
    std::string line;
    int reqType;
  };
  // The push case puts a quote, CR and LF into the body; unescaped, they would break the line in
  // two.
  const std::vector<Case> cases = {
      {"access", mztest::chatline::accessReply(0, "r"), 7},
      {"heartbeat", mztest::chatline::heartbeatReply(0, 5), 1},
      {"push", mztest::chatline::push(5, {{"a", "\"\r\n"}}), 5},
      {"resend", mztest::chatline::resend("r", 5, json::object()), 11},
      {"maintenance", mztest::chatline::maintenance(), 6},
      {"close", mztest::chatline::serverClose(), 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps size() - 2 below from wrapping round on a shorter string.
    ASSERT_GE(c.line.size(), 2u);
    EXPECT_EQ(c.line.substr(c.line.size() - 2), "\r\n");
    // If the first CR or LF found is the terminator's own CR, none occurs earlier in the line.
    EXPECT_EQ(c.line.find_first_of("\r\n"), c.line.size() - 2) << "one line only";
    auto parsed = json::parse(c.line);
    EXPECT_EQ(parsed["reqType"], c.reqType);
    EXPECT_TRUE(mztest::chatline::bodyOf(parsed).is_object());
  }
}

}  // namespace
