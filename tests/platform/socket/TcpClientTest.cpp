/*
 * Drives a TcpClient over real loopback connections and checks what its delegate hears, in which
 * order and how often. The fixture holds a server, a Recorder and a client; tests that need a
 * clean start for each case make a new set inside their loop. Reports arrive on later turns of the
 * loop, so a test waits with runUntil() before it looks, and calls settle() before it claims that
 * nothing more came. Time-outs are reached by advancing the test clock, not by sleeping.
 */
#include <gtest/gtest.h>

#include <asio.hpp>

#include "platform/socket/TcpClient.h"
#include "tests/platform/socket/SocketTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/chat/ChatTestServer.h"

using namespace std::chrono_literals;
using platform::SocketErrorCode;
using platform::TcpClient;
using sockettest::Recorder;

namespace {

// Error carries its code as a plain integer, so the enum has to be cast before the two can be
// compared.
std::int64_t code(SocketErrorCode c) { return static_cast<std::int64_t>(c); }

class TcpClientTest : public testing::Test {
 protected:
  // Waits for both ends, since the client may hear of the connection before the server has
  // accepted it. The first wait also ends on a close, so a failed connect shows up at once instead
  // of using up the whole wait.
  std::shared_ptr<TcpClient> open(platform::TcpClientOptions options = {}) {
    client = TcpClient::create(recorder, options);
    EXPECT_TRUE(client->connect(server.host(), server.port(), 30s).ok());
    EXPECT_TRUE(mztest::runUntil([&] { return recorder->connected || recorder->disconnected; }));
    EXPECT_TRUE(mztest::runUntil([&] { return server.clientConnected(); }));
    return client;
  }

  bool waitForClose() {
    return mztest::runUntil([&] { return recorder->disconnected.has_value(); });
  }

  // Members are destroyed in reverse order, so the fixture lets go of its client first, then of
  // the recorder, and the server goes last.
  mztest::ChatTestServer server;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<TcpClient> client;
};

TEST_F(TcpClientTest, WritesMadeWhileConnectingGoOutInOrderOnceUp) {
  client = TcpClient::create(recorder);
  ASSERT_TRUE(client->connect(server.host(), server.port(), 30s).ok());
  EXPECT_EQ(client->state(), TcpClient::State::Connecting);
  // write() sends the bytes as given, so the CR LF is part of the text; writeLine() below takes
  // the bare line and adds the ending.
  client->write("first\r\n", 1);
  ASSERT_TRUE(client->writeLine("second", 2).ok());

  // Three events are the connect and two write reports. Both conditions are needed, because the
  // server may have the lines before the client has reported its writes, or the other way round.
  ASSERT_TRUE(mztest::runUntil([&] { return server.receivedCount() == 2 && recorder->events.size() == 3; }));
  auto received = server.received();
  EXPECT_EQ(received[0].line, "first");
  EXPECT_EQ(received[1].line, "second");
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"connected 127.0.0.1:" + std::to_string(server.port()), "wrote 1", "wrote 2"}));
  EXPECT_TRUE(client->isConnected());
}

TEST_F(TcpClientTest, ReadsServeQueuedLinesInOrderWithTheirTags) {
  open();
  for (int tag = 1; tag <= 3; ++tag) client->readLine(10s, tag);
  // Four lines meet three queued reads, so "later" is left in the client's buffer for the second
  // half of the test.
  server.sendSplit("a\r\nbb\r\nccc\r\nlater\r\n", {1, 4, 5, 9, 12});
  ASSERT_TRUE(mztest::runUntil([&] { return recorder->lines.size() == 3; }));
  // events[0] is the connect report, so the lines start at index 1.
  EXPECT_EQ(recorder->events[1], "line 1 a");
  EXPECT_EQ(recorder->events[2], "line 2 bb");
  EXPECT_EQ(recorder->events[3], "line 3 ccc");

  // A line that came before anyone asked waits for the next read, which is answered on a later
  // turn of the loop, never from inside readLine().
  ASSERT_TRUE(mztest::runUntil([&] { return client->bufferedLineCount() == 1; }));
  EXPECT_EQ(recorder->lines.size(), 3u);
  client->readLine(10s, 4);
  EXPECT_EQ(recorder->lines.size(), 3u);
  ASSERT_TRUE(mztest::runUntil([&] { return recorder->lines.size() == 4; }));
  EXPECT_EQ(recorder->events.back(), "line 4 later");
}

TEST_F(TcpClientTest, ReadTimeOutRunsFromWhenTheReadReachesTheHeadOfTheQueue) {
  open();
  client->readLine(10s, 1);
  client->readLine(10s, 2);
  mztest::TestEnvironment::advance(6s);
  server.send("x\r\n");
  ASSERT_TRUE(mztest::runUntil([&] { return recorder->lines.size() == 1; }));

  // The second read began at 6 s, so it expires at 16 s, not at 10 s.
  mztest::TestEnvironment::advance(9999ms);
  // The clock now stands at 15.999 s. Settling lets a time-out that fired too early reach the
  // recorder before the check below.
  mztest::settle();
  EXPECT_FALSE(recorder->disconnected);
  mztest::TestEnvironment::advance(1ms);
  ASSERT_TRUE(waitForClose());
  ASSERT_TRUE(*recorder->disconnected);
  EXPECT_EQ((*recorder->disconnected)->code, code(SocketErrorCode::ReadTimedOut));
  EXPECT_EQ(client->state(), TcpClient::State::Closed);
  // The close also clears the queue, so no read is left that could time out again.
  EXPECT_EQ(client->queuedReads(), 0u);
  EXPECT_TRUE(mztest::runUntil([&] { return !server.clientConnected(); }));
}

TEST_F(TcpClientTest, ReadWithoutTimeOutWaitsForEver) {
  open();
  // A time-out of zero means no limit; after 24 hours the read is still waiting and takes the late
  // line.
  client->readLine(0s, 1);
  mztest::TestEnvironment::advance(24h);
  server.send("late\r\n");
  ASSERT_TRUE(mztest::runUntil([&] { return recorder->lines.size() == 1; }));
  EXPECT_FALSE(recorder->disconnected);
}

// Each way a connection can break ends in exactly one report with its reason; what came whole
// before the break is still read, and nothing crashes.
TEST_F(TcpClientTest, BrokenConnectionsEndInOneReportWithTheirReason) {
  // One way to break a connection. linesBefore lists the whole lines that must still arrive, and
  // advanceClock marks the break that only a read time-out can reveal, because the server just
  // goes silent.
  struct Case {
    std::string name;
    std::function<void(mztest::ChatTestServer&)> breakIt;
    SocketErrorCode expected;
    std::vector<std::string> linesBefore;
    bool advanceClock = false;
  };
  const std::vector<Case> cases = {
      {"server closes after whole lines",
       [](auto& s) {
         s.send("one\r\ntwo\r\n");
         s.drop();
       },
       SocketErrorCode::PeerClosed, {"one", "two"}},
      {"server closes mid-line",
       [](auto& s) {
         s.send("one\r\n{\"reqType\":5,\"bo");
         s.drop();
       },
       SocketErrorCode::PeerClosed, {"one"}},
      {"server resets the connection", [](auto& s) { s.reset(); }, SocketErrorCode::Failed, {}},
      {"line over the cap",
       [](auto& s) { s.send("one\r\n" + std::string(200, 'x') + "\r\nthree\r\n"); },
       SocketErrorCode::LineTooLong, {"one"}},
      {"endless line without CR LF",
       [](auto& s) { s.send("one\r\n" + std::string(65, 'x')); },
       SocketErrorCode::LineTooLong, {"one"}},
      {"server stalls mid-line",
       [](auto& s) { s.send("one\r\nhalf"); },
       SocketErrorCode::ReadTimedOut, {"one"}, true},
  };
  mztest::LogCapture quiet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ChatTestServer fresh;
    recorder = std::make_shared<Recorder>();
    // A cap of 64 lets a short line through, while 65 bytes without an ending are already too
    // many: the client has to give up without waiting for a CR LF that may not come.
    client = TcpClient::create(recorder, {.maxLineBytes = 64});
    ASSERT_TRUE(client->connect(fresh.host(), fresh.port(), 30s).ok());
    ASSERT_TRUE(mztest::runUntil([&] { return fresh.clientConnected() && recorder->connected; }));
    // Five reads are more than any case has lines for, so one is still pending when the connection
    // breaks. That pending read is also what times out in the stalled case.
    for (int i = 0; i < 5; ++i) client->readLine(10s, i);

    c.breakIt(fresh);
    if (c.advanceClock) {
      // The clock may move only after "one" was read, because that is when the next read starts
      // its 10 s. Moved earlier, it could expire the first read and lose the line.
      ASSERT_TRUE(mztest::runUntil([&] { return recorder->lines.size() == c.linesBefore.size(); }));
      mztest::TestEnvironment::advance(10s);
    }
    ASSERT_TRUE(waitForClose());
    // Gives a second close report the chance to arrive, so that the count of 1 below means
    // something.
    mztest::settle();
    EXPECT_EQ(recorder->lines, c.linesBefore);
    ASSERT_TRUE(*recorder->disconnected);
    EXPECT_EQ((*recorder->disconnected)->domain, platform::kSocketErrorDomain);
    EXPECT_EQ((*recorder->disconnected)->code, code(c.expected)) << **recorder->disconnected;
    EXPECT_EQ(recorder->disconnectCount, 1);
    EXPECT_EQ(client->state(), TcpClient::State::Closed);
    // Lets go of the client while its server, which ends with this turn of the loop, is still
    // there.
    client.reset();
  }
}

// The three cases differ in what is left when the server closes. {"reqType":5,"bo is 16 bytes with
// no ending; without reads, "a" and "b" stay as 2 unread lines beside the 3 bytes of "hal"; and
// one read for one line leaves nothing, so neither the error nor the log may speak of a loss.
TEST_F(TcpClientTest, WhatABreakThrowsAwayIsLoggedAndNamedInTheError) {
  struct Case {
    std::string name;
    std::string sent;
    int reads;
    std::string dropped;  // empty: nothing was thrown away
  };
  const std::vector<Case> cases = {
      {"half line", "{\"reqType\":5,\"bo", 1, "dropped 16 bytes of an unfinished line"},
      {"unread lines and a half line", "a\r\nb\r\nhal", 0, "dropped 2 unread lines and 3 bytes of an unfinished line"},
      {"everything read", "a\r\n", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so that text logged by an earlier one cannot satisfy or spoil
    // the checks.
    mztest::LogCapture log;
    mztest::ChatTestServer fresh;
    recorder = std::make_shared<Recorder>();
    client = TcpClient::create(recorder);
    ASSERT_TRUE(client->connect(fresh.host(), fresh.port(), 30s).ok());
    // Reads may be queued while the client is still connecting; they wait for the lines that come
    // once it is up.
    for (int i = 0; i < c.reads; ++i) client->readLine(10s);
    ASSERT_TRUE(mztest::runUntil([&] { return fresh.clientConnected() && recorder->connected; }));
    fresh.send(c.sent);
    fresh.drop();
    ASSERT_TRUE(waitForClose());
    ASSERT_TRUE(*recorder->disconnected);
    const auto described = (*recorder->disconnected)->describe();
    EXPECT_EQ((*recorder->disconnected)->code, code(SocketErrorCode::PeerClosed));
    if (c.dropped.empty()) {
      EXPECT_EQ(described.find("dropped"), std::string::npos) << described;
      EXPECT_FALSE(log.contains("dropped"));
    } else {
      EXPECT_NE(described.find(c.dropped), std::string::npos) << described;
      EXPECT_TRUE(log.contains(c.dropped));
    }
  }
}

TEST_F(TcpClientTest, ALineOfTheDefaultCapPassesAndOneByteMoreCloses) {
  mztest::LogCapture log;
  open();
  client->readLine(10s, 1);
  client->readLine(10s, 2);
  // The cap of 50000 counts the CR LF: 49,998 + 2 is exactly 50,000 and passes, 49,999 + 2 is
  // 50,001 and closes the connection.
  server.send(std::string(49'998, 'a') + "\r\n" + std::string(49'999, 'b') + "\r\n");
  ASSERT_TRUE(waitForClose());
  ASSERT_EQ(recorder->lines.size(), 1u);
  EXPECT_EQ(recorder->lines[0].size(), 49'998u);
  EXPECT_EQ((*recorder->disconnected)->code, code(SocketErrorCode::LineTooLong));
  EXPECT_TRUE(log.contains("longer than 50000 bytes"));
}

TEST_F(TcpClientTest, RefusedConnectionIsReportedAsAFailedConnect) {
  server.stopListening();
  client = TcpClient::create(recorder);
  ASSERT_TRUE(client->connect(server.host(), server.port(), 30s).ok());
  client->write("lost\r\n");
  client->readLine(10s);
  ASSERT_TRUE(waitForClose());
  EXPECT_FALSE(recorder->connected);
  EXPECT_EQ((*recorder->disconnected)->code, code(SocketErrorCode::ConnectFailed));
  // The single event is the close. The queued write and read are dropped without a report of their
  // own, so a caller learns of their loss only through didDisconnect.
  EXPECT_EQ(recorder->events.size(), 1u);
}

// A connect that returns an error must not also report through the delegate, or the caller would
// handle the same failure twice. The third case shows that a client serves for one connection:
// after a close it refuses a valid host and port too.
TEST_F(TcpClientTest, ConnectRefusedAtOnceReportsNothingLater) {
  struct Case {
    std::string name;
    std::string host;
    std::uint16_t port;
    bool usedBefore;
  };
  const std::vector<Case> cases = {
      {"no host", "", 7071, false},
      {"port 0", "127.0.0.1", 0, false},
      {"client used before", "127.0.0.1", 7071, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rec = std::make_shared<Recorder>();
    auto socket = TcpClient::create(rec);
    if (c.usedBefore) {
      ASSERT_TRUE(socket->connect(server.host(), server.port(), 30s).ok());
      socket->disconnect();
      mztest::settle();
      // Removes the reports of the first use, so that the empty list at the end speaks for the
      // refused connect alone.
      rec->events.clear();
    }
    auto result = socket->connect(c.host, c.port, 30s);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(platform::isSocketError(result.error(), SocketErrorCode::BadArgument)) << result.error();
    // Goes past the 30 s given to connect(), which would bring out a timer left running by the
    // refused call.
    mztest::TestEnvironment::advance(60s);
    mztest::settle();
    EXPECT_TRUE(rec->events.empty());
  }
}

TEST_F(TcpClientTest, ConnectTimesOutOnTheRunLoopClock) {
  // A listener whose queue is full and that never accepts: the handshake of one more client
  // never completes, so the connect hangs until its time-out.
  asio::io_context io;
  asio::ip::tcp::acceptor full(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  full.listen(0);
  const auto port = full.local_endpoint().port();
  // Keeps the filler clients alive, since a filler that went away could free its place in the
  // listen queue.
  std::vector<std::pair<std::shared_ptr<Recorder>, std::shared_ptr<TcpClient>>> fillers;
  // How many connections a backlog of 0 still completes is up to the system, so fillers are added
  // until one stays unconnected for 1 s. They connect with a time-out of 0 and thus outlast the
  // clock jumps below.
  for (int i = 0; i < 8; ++i) {
    auto rec = std::make_shared<Recorder>();
    auto filler = TcpClient::create(rec);
    ASSERT_TRUE(filler->connect("127.0.0.1", port, 0s).ok());
    fillers.emplace_back(rec, filler);
    if (!mztest::runUntil([&] { return rec->connected; }, 1s)) break;
  }
  // Without a filler that hangs, the client under test might connect, and the test would prove
  // nothing.
  ASSERT_FALSE(fillers.back().first->connected) << "the listen queue never filled";

  client = TcpClient::create(recorder);
  ASSERT_TRUE(client->connect("127.0.0.1", port, 30s).ok());
  mztest::TestEnvironment::advance(29999ms);
  mztest::settle();
  EXPECT_FALSE(recorder->disconnected);
  mztest::TestEnvironment::advance(1ms);
  ASSERT_TRUE(waitForClose());
  EXPECT_EQ((*recorder->disconnected)->code, code(SocketErrorCode::ConnectTimedOut));
  EXPECT_FALSE(recorder->connected);
}

TEST_F(TcpClientTest, DisconnectIsReportedOnceWithoutErrorAndDropsWhatIsQueued) {
  open();
  client->readLine(10s);
  client->disconnect();
  EXPECT_EQ(client->state(), TcpClient::State::Closed);
  EXPECT_FALSE(recorder->disconnected) << "reported on a later turn, not from inside disconnect()";
  // A second disconnect, and the write and read after it, must be without effect: one close
  // report, an empty read queue and nothing received by the server.
  client->disconnect();
  client->write("after\r\n");
  client->readLine(10s);
  EXPECT_EQ(client->queuedReads(), 0u);

  ASSERT_TRUE(waitForClose());
  mztest::settle();
  // The inner optional is empty, which is how a close asked for by the owner differs from a broken
  // connection.
  EXPECT_FALSE(*recorder->disconnected);
  EXPECT_EQ(recorder->disconnectCount, 1);
  EXPECT_TRUE(mztest::runUntil([&] { return !server.clientConnected(); }));
  EXPECT_EQ(server.receivedCount(), 0u);
  mztest::TestEnvironment::advance(60s);
  mztest::settle();
  EXPECT_EQ(recorder->disconnectCount, 1) << "no read time-out after the close";
}

TEST_F(TcpClientTest, DisconnectBeforeConnectReportsNothing) {
  client = TcpClient::create(recorder);
  client->disconnect();
  mztest::settle();
  EXPECT_TRUE(recorder->events.empty());
  // A client that was not connected yet has nothing to close, so it stays Idle instead of becoming
  // Closed.
  EXPECT_EQ(client->state(), TcpClient::State::Idle);
}

TEST_F(TcpClientTest, ClosingInsideALineCallbackStopsTheLinesThatFollow) {
  struct Case {
    std::string name;
    bool dropTheClient;  // let go of it instead of disconnecting
  };
  for (const auto& c : std::vector<Case>{{"disconnect", false}, {"drop the client", true}}) {
    SCOPED_TRACE(c.name);
    mztest::ChatTestServer fresh;
    recorder = std::make_shared<Recorder>();
    client = TcpClient::create(recorder);
    ASSERT_TRUE(client->connect(fresh.host(), fresh.port(), 30s).ok());
    for (int i = 0; i < 3; ++i) client->readLine(10s, i);
    // Runs inside the client's own callback. Resetting the fixture's pointer there lets go of the
    // client while it is still delivering, so delivery has to cope with its owner vanishing
    // between two lines.
    recorder->onLine = [&](TcpClient& socket, const std::string&) {
      if (c.dropTheClient) {
        client.reset();
      } else {
        socket.disconnect();
      }
    };
    ASSERT_TRUE(mztest::runUntil([&] { return fresh.clientConnected() && recorder->connected; }));
    fresh.send("a\r\nb\r\nc\r\n");
    ASSERT_TRUE(mztest::runUntil([&] { return !recorder->lines.empty(); }));
    mztest::settle();
    EXPECT_EQ(recorder->lines, std::vector<std::string>{"a"});
    // disconnect() still owes its one report, whereas a client that was let go of reports nothing,
    // not even its close.
    EXPECT_EQ(recorder->disconnectCount, c.dropTheClient ? 0 : 1);
    EXPECT_TRUE(mztest::runUntil([&] { return !fresh.clientConnected(); }));
  }
}

TEST_F(TcpClientTest, DestroyedClientReportsNothingMore) {
  open();
  client->readLine(10s);
  client->write("bye\r\n", 7);
  server.send("x\r\n");
  ASSERT_TRUE(mztest::runUntil([&] { return server.receivedCount() == 1; }));
  // Whether the report for "x" has come by now is left open; the check is only that the count
  // stops growing once the client is gone.
  const auto before = recorder->events.size();
  client.reset();
  mztest::TestEnvironment::advance(60s);
  mztest::settle();
  EXPECT_EQ(recorder->events.size(), before);
  EXPECT_TRUE(mztest::runUntil([&] { return !server.clientConnected(); }));
}

// Lines nobody asked for yet are held back by TCP rather than piling up; none is lost or reordered.
TEST_F(TcpClientTest, FloodOfUnreadLinesIsHeldBackAndReadInFull) {
  const std::size_t readAhead = 2048;
  open({.readAheadBytes = readAhead});
  std::string flood;
  std::vector<std::string> expected;
  const int count = 3000;
  for (int i = 0; i < count; ++i) {
    // A line is 96 to 99 bytes before its CR LF, depending on the digits of i, so the whole flood
    // is 301,890 bytes, far more than the read-ahead limit.
    expected.push_back("{\"n\":" + std::to_string(i) + ",\"pad\":\"" + std::string(80, 'p') + "\"}");
    flood += expected.back() + "\r\n";
  }
  server.send(flood);
  ASSERT_TRUE(mztest::runUntil([&] { return client->bufferedBytes() >= readAhead; }));
  // Once past the limit the client takes no more off the socket: at most the chunk that crossed it.
  EXPECT_FALSE(mztest::runUntil([&] { return client->bufferedBytes() >= readAhead + 16 * 1024; }, 300ms));
  // Each served line makes room in the buffer, so reading has to resume by itself until all 3000
  // have come through.
  for (int i = 0; i < count; ++i) client->readLine(0s, i);
  ASSERT_TRUE(mztest::runUntil([&] { return recorder->lines.size() == static_cast<std::size_t>(count); }));
  EXPECT_TRUE(recorder->lines == expected);
  EXPECT_FALSE(recorder->disconnected);
}

TEST_F(TcpClientTest, WriteLineRefusesLineBreaksInsideTheLine) {
  client = TcpClient::create(recorder);
  // A lone CR or LF is refused as well as the pair, and so is an ending at the end of the text,
  // since writeLine() adds its own.
  for (std::string line : {"a\r\nb", "a\nb", "a\rb", "end\r\n"}) {
    SCOPED_TRACE(line);
    auto result = client->writeLine(line);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(platform::isSocketError(result.error(), SocketErrorCode::BadArgument));
  }
}

}  // namespace
