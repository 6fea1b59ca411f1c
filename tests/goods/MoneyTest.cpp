/*
 * Pins how typed text becomes fen or a stock count, and how fen become text again.
 */
#include <gtest/gtest.h>

#include "goods/MZMoney.h"

TEST(MoneyTest, TextToFenRoundsHalfUpAndReadsTheLeadingNumber) {
  // 12.345 rounds up to 1235 fen and 12.344 down to 1234. Text without a leading number gives 0.
  const std::vector<std::pair<const char*, std::int64_t>> cases = {
      {"12.345", 1235}, {"12.344", 1234}, {"9.9", 990},   {"9.90", 990}, {"", 0},       {"abc", 0},
      {"7abc", 700},    {" 3.5", 350},    {"-0.05", -5},  {".5", 50},    {"999.99", 99999}, {"0.005", 1},
  };
  for (const auto& [text, fen] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MZMoney::fenFromText(text), fen);
  }
  EXPECT_EQ(MZMoney::textFromFen(1235), "12.35");
  EXPECT_EQ(MZMoney::textFromFen(0), "0.00");
  EXPECT_EQ(MZMoney::textFromFen(-5), "-0.05");
}

// Numbers beyond the range stop at its nearest end; they do not wrap around.
TEST(MoneyTest, StockReadsTheLeadingIntegerWithinInt32) {
  EXPECT_EQ(MZMoney::leadingInt32("7abc"), 7);
  EXPECT_EQ(MZMoney::leadingInt32(""), 0);
  EXPECT_EQ(MZMoney::leadingInt32("  42"), 42);
  EXPECT_EQ(MZMoney::leadingInt32("99999999999"), 2147483647);
  EXPECT_EQ(MZMoney::leadingInt32("-99999999999"), -2147483648LL);
}
