/*
 * Checks that LineSplitter cuts a byte stream into lines at CR LF, whatever pieces it arrives in,
 * and refuses a line longer than its cap. feedChunks() plays a stream through a fresh splitter and
 * reduces the result to an Outcome, which the table and random tests compare with the expected
 * one. The last two tests call the splitter directly to look at its counters, its failed state and
 * its default cap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/socket/LineSplitter.h"
#include "platform/socket/SocketError.h"

using platform::LineSplitter;

namespace {

// What a stream comes to: the lines handed out, whether it failed, and the unfinished tail.
struct Outcome {
  std::vector<std::string> lines;
  bool failed = false;
  std::size_t partial = 0;
  bool operator==(const Outcome&) const = default;
};

// gtest uses this to print both sides when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "{lines:";
  for (const auto& l : o.lines) os << " [" << l << "]";
  return os << " failed:" << o.failed << " partial:" << o.partial << "}";
}

// The cuts must be ascending and no greater than the stream's size, or to - from would wrap. Two
// equal cuts just feed an empty piece.
Outcome feedChunks(const std::string& stream, const std::vector<std::size_t>& cuts, std::size_t cap) {
  LineSplitter splitter(cap);
  Outcome out;
  std::size_t from = 0;
  auto feed = [&](std::size_t to) {
    if (out.failed) return;
    auto fed = splitter.feed(std::string_view(stream).substr(from, to - from));
    while (auto line = splitter.nextLine()) out.lines.push_back(*line);
    // Looked at only after the lines are drained: those completed before the overlong one count
    // even if the same feed fails.
    if (!fed) {
      EXPECT_TRUE(platform::isSocketError(fed.error(), platform::SocketErrorCode::LineTooLong)) << fed.error();
      out.failed = true;
    }
    from = to;
  };
  for (std::size_t cut : cuts) feed(cut);
  feed(stream.size());
  // Set to 0 after a failure, so that the expected value does not depend on where the stream was
  // cut.
  out.partial = out.failed ? 0 : splitter.partialBytes();
  return out;
}

struct StreamCase {
  std::string name;
  std::string stream;
  std::size_t cap;
  Outcome expected;
};

std::vector<StreamCase> streamCases() {
  const std::size_t cap = 12;  // terminator included: at most 10 bytes of text
  // Ten digits with CR LF make 12 bytes and pass; an eleventh text byte makes 13 and fails. A
  // trailing CR stays in the tail until the next byte decides: after "0123456789\r" an LF still
  // gives exactly 12, while another CR means at least 13. The binary case states its length
  // because a NUL would otherwise end the literal.
  return {
      {"two lines", "{\"a\":1}\r\n{\"b\":2}\r\n", 1000, {{"{\"a\":1}", "{\"b\":2}"}, false, 0}},
      {"empty lines count", "\r\n\r\nx\r\n", 1000, {{"", "", "x"}, false, 0}},
      {"lone CR and LF are data", "a\rb\nc\r\r\n\n\r\n", 1000, {{"a\rb\nc\r", "\n"}, false, 0}},
      {"unfinished tail is kept", "one\r\ntw", 1000, {{"one"}, false, 2}},
      {"tail ending in CR waits for LF", "one\r\ntwo\r", 1000, {{"one"}, false, 4}},
      {"binary bytes pass", std::string("\0\xff\x01\r\n", 5), 1000, {{std::string("\0\xff\x01", 3)}, false, 0}},
      {"line of exactly the cap", "0123456789\r\nok\r\n", cap, {{"0123456789", "ok"}, false, 0}},
      {"one byte over the cap", "ok\r\n0123456789A\r\nlater\r\n", cap, {{"ok"}, true, 0}},
      {"over the cap without CR LF", "ok\r\n0123456789AB", cap, {{"ok"}, true, 0}},
      {"cap filled by a lone CR", "0123456789\r\r\n", cap, {{}, true, 0}},
      {"tail that still fits", "0123456789\r", cap, {{}, false, 11}},
  };
}

}  // namespace

// The outcome depends only on the bytes, never on where the network cut them.
TEST(LineSplitter, SameOutcomeWhereverTheStreamIsCut) {
  for (const auto& c : streamCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(feedChunks(c.stream, {}, c.cap), c.expected);
    // Includes 0 and the full size, where one of the two pieces is empty.
    for (std::size_t cut = 0; cut <= c.stream.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      EXPECT_EQ(feedChunks(c.stream, {cut}, c.cap), c.expected);
    }
    std::vector<std::size_t> everyByte;
    // Stops short of the full size because feedChunks() adds the last piece itself, so each feed
    // is a single byte.
    for (std::size_t i = 1; i < c.stream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(feedChunks(c.stream, everyByte, c.cap), c.expected);
  }
}

TEST(LineSplitter, RandomChunksOfALongStream) {
  std::string stream;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    std::string line = "{\"reqType\":5,\"user_mid\":" + std::to_string(i) + ",\"body\":\"" + std::string(i % 37, 'x') + "\"}";
    expected.push_back(line);
    stream += line + "\r\n";
  }
  const auto seed = std::random_device{}();
  // Printed on failure, so that the same chunks can be produced again from this seed.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::size_t> cuts;
    std::uniform_int_distribution<std::size_t> at(0, stream.size());
    for (int i = 0; i < 40; ++i) cuts.push_back(at(random));
    // Random positions come unordered, and feedChunks() needs them ascending.
    std::sort(cuts.begin(), cuts.end());
    EXPECT_EQ(feedChunks(stream, cuts, 1000), (Outcome{expected, false, 0}));
  }
}

TEST(LineSplitter, StaysFailedUntilClearedAndCountsWhatIsWaiting) {
  LineSplitter splitter(8);
  // Ten bytes pass a cap of 8 because the cap applies per line: 4 and 6 with terminators.
  // completeBytes() counts the text alone, hence 2 + 4 = 6.
  ASSERT_TRUE(splitter.feed("ab\r\ncdef\r\n").ok());
  EXPECT_EQ(splitter.lineCount(), 2u);
  EXPECT_EQ(splitter.completeBytes(), 6u);
  EXPECT_EQ(*splitter.nextLine(), "ab");
  EXPECT_EQ(splitter.completeBytes(), 4u);

  // Nine bytes are over the cap of 8 even before a terminator arrives.
  EXPECT_FALSE(splitter.feed("123456789").ok());
  EXPECT_TRUE(splitter.failed());
  EXPECT_FALSE(splitter.feed("\r\nok\r\n").ok()) << "nothing is taken after a failure";
  EXPECT_EQ(*splitter.nextLine(), "cdef") << "lines cut before the failure stay";
  EXPECT_FALSE(splitter.nextLine());

  splitter.clear();
  ASSERT_TRUE(splitter.feed("ok\r\n").ok());
  EXPECT_EQ(*splitter.nextLine(), "ok");
}

TEST(LineSplitter, DefaultCapIsFiftyThousandBytesWithTheTerminator) {
  LineSplitter splitter;
  // 49,998 bytes and CR LF make 50,000 and fit; one more byte of text makes 50,001 and is refused.
  ASSERT_TRUE(splitter.feed(std::string(49'998, 'a') + "\r\n").ok());
  EXPECT_EQ(splitter.nextLine()->size(), 49'998u);
  EXPECT_FALSE(splitter.feed(std::string(49'999, 'a') + "\r\n").ok());
}
