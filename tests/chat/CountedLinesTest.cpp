#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "chat/MZCountedLines.h"

// What a conversation row keeps of the lines it counted: bounded however many lines come, and a
// stored record that does not read is never taken for one.
namespace {

std::vector<std::uint8_t> words(std::vector<std::int64_t> values) {
  std::vector<std::uint8_t> out;
  for (const auto v : values) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
  }
  return out;
}

// The record as the dispatcher writes it: a floor, then the ids taken above it.
std::vector<std::uint8_t> record(std::int64_t floor, std::vector<std::int64_t> ids) {
  auto lines = MZCountedLines::below(floor);
  for (const auto id : ids) lines.take(id);
  return lines.encode();
}

TEST(CountedLines, EveryShapeOfRecordReadsBackAsWritten) {
  constexpr std::int64_t kFar = INT64_MAX - 3;
  struct Case {
    const char* name;
    std::int64_t floor;
    std::vector<std::int64_t> ids;
  };
  const std::vector<Case> cases = {
      {"nothing counted", 0, {}},
      {"only a floor", 41, {}},
      {"ids in a run", 0, {1, 2, 3, 4, 5}},
      {"a length that needs padding", 5, {6, 7, 8, 9, 10}},
      {"ids far apart, late and out of order", 10, {900000, 11, 5000000000, 70}},
      {"ids at the top of the range", kFar - 200, {kFar - 100, kFar}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = MZCountedLines::below(c.floor);
    for (const auto id : c.ids) ASSERT_TRUE(lines.take(id)) << id;
    const auto bytes = lines.encode();
    EXPECT_NE(bytes.size() % 8, 0u) << "never read as the earlier version's words";
    const auto read = MZCountedLines::decode(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->newest(), lines.newest());
    EXPECT_EQ(read->floor(), lines.floor());
    EXPECT_EQ(read->size(), lines.size());
    for (const auto id : c.ids) EXPECT_TRUE(read->counted(id)) << id;
    EXPECT_FALSE(read->counted(lines.newest() + 1));
    EXPECT_EQ(read->encode(), bytes);
  }
}

TEST(CountedLines, StaysWithinItsBoundAndTakesWhatFellBelowItAsCounted) {
  MZCountedLines lines;
  constexpr std::int64_t kLines = MZCountedLines::kMaxIds + 44;
  // Every other id, oldest first: past the bound the oldest leave.
  for (std::int64_t id = 2; id <= 2 * kLines; id += 2) EXPECT_TRUE(lines.take(id)) << id;
  EXPECT_EQ(lines.size(), MZCountedLines::kMaxIds);
  // Ids two apart take a byte each: the row stays small however busy its conversation.
  EXPECT_LT(lines.encode().size(), MZCountedLines::kMaxIds + 8);
  EXPECT_EQ(lines.floor(), 2 * 44) << "the oldest left and the floor rose to the last of them";
  EXPECT_FALSE(lines.take(2 * 44 - 1)) << "below the floor: taken as counted";
  EXPECT_TRUE(lines.take(2 * 44 + 1)) << "above it and never taken: new, however late";
  EXPECT_FALSE(lines.take(2 * kLines));
  const auto again = MZCountedLines::decode(lines.encode());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->encode(), lines.encode());
}

TEST(CountedLines, ARecordIsTrustedOnlyWhenItReadsAndMatchesItsRow) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::int64_t rowNewest;
    bool trusted;
  };
  const std::vector<Case> cases = {
      {"as written", record(2, {5, 9}), 9, true},
      {"as an earlier version wrote it", words({9, 2, 5, 9}), 9, true},
      {"the row's message rewritten since", words({9, 2, 5, 9}), 12, false},
      {"cut inside a word", [] { auto b = words({9, 2, 5, 9}); b.pop_back(); return b; }(), 9, false},
      {"no floor", words({9}), 9, false},
      {"ids out of order", words({9, 2, 9, 5}), 9, false},
      {"an id at the floor", words({9, 5, 5, 9}), 9, false},
      {"an id above the newest", words({9, 2, 10}), 9, false},
      {"a floor above the newest", words({9, 10}), 9, false},
      {"a floor below zero", words({9, -1}), 9, false},
      {"longer than the bound", words(std::vector<std::int64_t>(MZCountedLines::kMaxIds + 3, 1)), 1, false},
      {"compact, cut inside a step", [] { auto b = record(2, {5, 9, 10, 300}); b.pop_back(); return b; }(), 300, false},
      {"compact, an unknown form", [] { auto b = record(2, {5, 9}); b[0] = 7; return b; }(), 9, false},
      {"compact, a step of nothing", {1, 9, 7, 3, 0}, 9, false},
      {"compact, a step past the newest", {1, 9, 7, 3, 5}, 9, false},
      {"compact, a floor below zero", {1, 9, 10}, 9, false},
      {"compact, a step written long", {1, 9, 7, 0x83, 0x00}, 9, false},
      {"compact, padded where it need not be", {2, 0, 9, 7, 3}, 9, false},
      {"compact, past the bound", [] {
         std::vector<std::uint8_t> b = {1, 0x82, 0x02, 0x82, 0x02};  // newest 258, floor 0
         b.insert(b.end(), MZCountedLines::kMaxIds + 1, 1);              // ids 1 ... 257
         return b;
       }(), 258, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = MZCountedLines::ofRow(c.bytes, c.rowNewest);
    ASSERT_TRUE(lines) << "a row with a message id can always be judged";
    if (c.trusted) {
      // Floor 2, ids 5 and 9: judged alike, and written compact as it reads.
      for (const auto& read : {*lines, *MZCountedLines::decode(lines->encode())}) {
        EXPECT_EQ(read.newest(), 9);
        EXPECT_EQ(read.floor(), 2);
        EXPECT_EQ(read.size(), 2u);
        for (const std::int64_t id : {1, 2, 5, 9}) EXPECT_TRUE(read.counted(id)) << id;
        for (const std::int64_t id : {3, 4, 6, 8, 10}) EXPECT_FALSE(read.counted(id)) << id;
      }
      EXPECT_EQ(lines->encode(), record(2, {5, 9}));
    } else {
      // The row's newest and every older line count as counted, nothing newer.
      EXPECT_TRUE(lines->counted(c.rowNewest));
      EXPECT_FALSE(lines->counted(c.rowNewest + 1));
      EXPECT_EQ(lines->size(), 0u);
    }
  }
  EXPECT_FALSE(MZCountedLines::ofRow(std::nullopt, -999)) << "a row a notice made has no id to judge by";
}

}  // namespace
