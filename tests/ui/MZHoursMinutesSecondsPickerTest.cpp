/*
 * Checks a three-wheel time picker whose lists repeat their titles so that the wheels seem
 * endless. A text is turned into one row per wheel near the middle of each list, and the time is
 * read back from the selected rows.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/MZHoursMinutesSecondsPicker.h"

TEST(MZHoursMinutesSecondsPickerTest, TheListsRepeatTheirTitlesSixtyTimes) {
  auto picker = MZHoursMinutesSecondsPicker::initWithCoder();
  // 24 hours times 60 gives 1440 titles, and 60 minutes or seconds times 60 gives 3600.
  ASSERT_EQ(picker->hoursArray().size(), 1440u);
  ASSERT_EQ(picker->minsArray().size(), 3600u);
  ASSERT_EQ(picker->secArray().size(), 3600u);
  EXPECT_EQ(picker->hoursArray()[0], "00时");
  EXPECT_EQ(picker->hoursArray()[23], "23时");
  EXPECT_EQ(picker->hoursArray()[24], "00时");
  EXPECT_EQ(picker->hoursArray()[1439], "23时");
  EXPECT_EQ(picker->minsArray()[69], "09分");
  EXPECT_EQ(picker->secArray()[3599], "59秒");
  EXPECT_EQ(picker->numberOfComponents(), 3);
  EXPECT_EQ(picker->titleForRow(61, 1), "01分");
}

TEST(MZHoursMinutesSecondsPickerTest, ATextSelectsItsRowsAndReadsBack) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    long hourRow, minuteRow, secondRow;
    std::string readBack;
  };
  // Row 0 of the middle repeat is 30 * 24 = 720 for hours and 30 * 60 = 1800 for the others, and
  // the parsed number is added to it. So 99 hours selects row 819, and 819 mod 24 reads back as
  // 03; -3 minutes selects 1797, which reads back as 57.
  const std::vector<Case> cases = {
      {"a full text", "08时30分15秒", 728, 1830, 1815, "08时30分15秒"},
      {"an hour past 23", "99时00分00秒", 819, 1800, 1800, "03时00分00秒"},
      {"no text", std::nullopt, 720, 1800, 1800, "00时00分00秒"},
      {"empty text", "", 720, 1800, 1800, "00时00分00秒"},
      {"no hour sign", "30分15秒", 720, 1830, 1815, "00时30分15秒"},
      {"no signs at all", "12:30:15", 720, 1800, 1800, "00时00分00秒"},
      {"one character before the first sign", "8时5分7秒", 728, 1800, 1800, "08时00分00秒"},
      {"spaces and a sign", " 7时-3分 9秒", 727, 1797, 1809, "07时57分09秒"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = MZHoursMinutesSecondsPicker::initWithCoder();
    picker->initTime(c.text);
    EXPECT_EQ(picker->selectedRow(0), c.hourRow);
    EXPECT_EQ(picker->selectedRow(1), c.minuteRow);
    EXPECT_EQ(picker->selectedRow(2), c.secondRow);
    EXPECT_EQ(picker->selectTime(), c.readBack);
  }
}
