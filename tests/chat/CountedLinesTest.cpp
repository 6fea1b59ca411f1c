#include <gtest/gtest.h>

#include <cstdint>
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

TEST(CountedLines, StaysWithinItsBoundAndTakesWhatFellBelowItAsCounted) {
  MZCountedLines lines;
  constexpr std::int64_t kLines = MZCountedLines::kMaxIds + 44;
  // Every other id, oldest first: past the bound the oldest leave.
  for (std::int64_t id = 2; id <= 2 * kLines; id += 2) EXPECT_TRUE(lines.take(id)) << id;
  EXPECT_EQ(lines.size(), MZCountedLines::kMaxIds);
  EXPECT_EQ(lines.encode().size(), (2 + MZCountedLines::kMaxIds) * 8);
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
      {"as written", words({9, 2, 5, 9}), 9, true},
      {"the row's message rewritten since", words({9, 2, 5, 9}), 12, false},
      {"cut inside a word", [] { auto b = words({9, 2, 5, 9}); b.pop_back(); return b; }(), 9, false},
      {"no floor", words({9}), 9, false},
      {"ids out of order", words({9, 2, 9, 5}), 9, false},
      {"an id at the floor", words({9, 5, 5, 9}), 9, false},
      {"an id above the newest", words({9, 2, 10}), 9, false},
      {"a floor above the newest", words({9, 10}), 9, false},
      {"a floor below zero", words({9, -1}), 9, false},
      {"longer than the bound", words(std::vector<std::int64_t>(MZCountedLines::kMaxIds + 3, 1)), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = MZCountedLines::ofRow(c.bytes, c.rowNewest);
    ASSERT_TRUE(lines) << "a row with a message id can always be judged";
    if (c.trusted) {
      EXPECT_EQ(lines->encode(), c.bytes);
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
