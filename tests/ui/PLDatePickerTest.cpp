/*
 * Compares the day list, the wheel positions, the confirmed text and the slide of a date picker
 * sheet with worked values. The fixture sets the test clock to a fixed moment, so that "now" and
 * the row of today are known, and collects the confirmed texts. A preset chooses the rows of three
 * wheels for day, hour and minute, and OK turns the rows back into text. Closing sets the final
 * frames at once and removes the sheet after the animation time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/PLDatePicker.h"

using namespace platform;

namespace {

// 2016-03-15 10:20 in Shanghai.
constexpr double kNow2016 = 1458008400;
// 2014 and 2015 have 365 days each, which makes 730. From 1 January to 15 March 2016 it is 31 + 29
// + 14 = 74 more.
constexpr long kTodayRow = 804;  // 2014-01-01 + 804 days

struct DatePickerFixture : ::testing::Test {
  std::shared_ptr<Window> window = mztest::ui::showInWindow(std::make_shared<ViewController>());
  std::vector<std::string> confirmed;
  // Must run before a picker is made, because presets that cannot be read fall back to the current
  // time.
  void SetUp() override { mztest::TestEnvironment::clock().set(fromUnixSeconds(kNow2016)); }
  std::shared_ptr<PLDatePicker> make(const std::string& preset, const std::string& title = "") {
    return PLDatePicker::initWithTitle(title, preset, [this](const std::string& s) { confirmed.push_back(s); });
  }
  static std::string wheelTitle(PLDatePicker& p, long component) {
    // A row without a title reads as "?", so a missing title shows up as a failed comparison.
    return p.pickerView()->titleForRow(p.pickerView()->selectedRow(component), component).value_or("?");
  }
};

}  // namespace

TEST(PLDatePickerDaysTest, FiveYearsOfDaysWithLeapDaysByTheCalendarsRule) {
  auto days = PLDatePicker::daysAround(2016);
  // Two years either side of 2016 make five years: 5 x 365 = 1825, plus the leap day of 2016.
  ASSERT_EQ(days.size(), 1826u);
  EXPECT_EQ(days.front(), "2014-01-01");
  EXPECT_EQ(days.back(), "2018-12-31");
  struct Case {
    int year;
    std::string day;
    bool present;
  };
  // 2100 is divisible by 100 but not by 400 and has no leap day, whereas 2000 has one.
  const std::vector<Case> cases = {
      {2016, "2016-02-29", true}, {2016, "2015-02-29", false}, {2016, "2017-02-29", false},
      {2100, "2100-02-29", false}, {2000, "2000-02-29", true}, {2016, "2016-04-31", false}, {2016, "2016-12-31", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    auto list = PLDatePicker::daysAround(c.year);
    EXPECT_EQ(std::find(list.begin(), list.end(), c.day) != list.end(), c.present);
  }
}

TEST_F(DatePickerFixture, ThePresetChoosesTheWheels) {
  struct Case {
    const char* name;
    std::string preset;
    long dayRow;
    long hour;
    long minute;
  };
  // 30 June 2015 is row 365 + 151 + 29 = 545. A valid date outside the list loses its day but
  // keeps its time, while an unreadable text loses both.
  const std::vector<Case> cases = {
      {"a day of the list", "2015-06-30 23:59", 545, 23, 59},
      {"no preset is now", "", kTodayRow, 10, 20},
      {"a day past the five years opens on today", "2030-01-01 08:05", kTodayRow, 8, 5},
      {"a day before them too", "2001-05-05 07:00", kTodayRow, 7, 0},
      {"a text that is no date is now", "明天下午", kTodayRow, 10, 20},
      {"a date without its time is now", "2015-06-30", kTodayRow, 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = make(c.preset);
    EXPECT_EQ(picker->pickerView()->selectedRow(0), c.dayRow);
    // The endless wheels open in the middle of their rows, so there is room to spin either way.
    EXPECT_EQ(picker->pickerView()->selectedRow(1), PLDatePicker::kHourMiddle + c.hour);
    EXPECT_EQ(picker->pickerView()->selectedRow(2), PLDatePicker::kMinuteMiddle + c.minute);
  }
}

TEST_F(DatePickerFixture, TheEndlessWheelsShowTheirValueOnEveryRowAndOkHandsTheText) {
  auto picker = make("2015-06-30 23:59");
  auto wheels = picker->pickerView();
  // Each wheel repeats its values 10000 times: 24 x 10000 and 60 x 10000. There is no fourth
  // wheel, so component 3 has no rows.
  EXPECT_EQ(wheels->numberOfRows(1), 240000);
  EXPECT_EQ(wheels->numberOfRows(2), 600000);
  EXPECT_EQ(wheels->numberOfRows(3), 0);
  EXPECT_EQ(wheelTitle(*picker, 1), "23 :");
  EXPECT_EQ(wheelTitle(*picker, 2), "59");

  picker->showInView();
  // 23 + 25 = 48 wraps to hour 0, and below 23 - 25 = -2 wraps to 22; one more than a full turn
  // shows that the value follows the remainder.
  EXPECT_TRUE(wheels->spinToRow(PLDatePicker::kHourMiddle + 23 + 25, 1));
  EXPECT_EQ(wheelTitle(*picker, 1), "00 :");
  EXPECT_TRUE(wheels->spinToRow(PLDatePicker::kHourMiddle + 23 - 25, 1));
  EXPECT_EQ(wheelTitle(*picker, 1), "22 :");
  // Row 0 of the minutes is 00 and row 2 of the days is 2014-01-03, which together with hour 22
  // gives the confirmed text.
  EXPECT_TRUE(wheels->spinToRow(0, 2));
  EXPECT_TRUE(wheels->spinToRow(2, 0));

  EXPECT_TRUE(mztest::ui::tapButton("确定"));
  EXPECT_EQ(confirmed, std::vector<std::string>{"2014-01-03 22:00"});
  mztest::ui::advance(PLDatePicker::kAnimationDuration);
  EXPECT_FALSE(picker->superview()) << "OK closes the sheet";
}

TEST_F(DatePickerFixture, TheSheetSlidesUpAndEveryWayOutSlidesItDownAndRemovesIt) {
  const double H = 568;
  struct Case {
    const char* name;
    std::function<void(PLDatePicker&)> leave;
    bool confirms;
  };
  const std::vector<Case> cases = {
      {"cancel button", [](PLDatePicker&) { mztest::ui::tapButton("取消"); }, false},
      {"a tap on the sheet", [](PLDatePicker& p) { mztest::ui::tapView(p); }, false},
      {"OK", [](PLDatePicker&) { mztest::ui::tapButton("确定"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    confirmed.clear();
    auto picker = make("");
    // Before it is shown, the tool bar already waits just below the 568-point screen.
    EXPECT_EQ(picker->toolBar()->frame().y(), H);
    picker->showInView();
    EXPECT_EQ(picker->superview(), window);
    // The 180-point wheels stand at the bottom with the 36-point bar above them, so the bar starts
    // at 568 - 216 = 352.
    EXPECT_EQ(picker->toolBar()->frame(), Rect(0, H - 180 - 36, 320, 36));
    EXPECT_EQ(picker->pickerView()->frame(), Rect(0, H - 180, 320, 180));
    EXPECT_EQ(picker->backgroundColor(), Color::black().withAlpha(0.1));
    c.leave(*picker);
    EXPECT_EQ(confirmed.size(), c.confirms ? 1u : 0u);
    // The frames hold their end values as soon as the slide starts, so the superview is what tells
    // whether the sheet is still there.
    EXPECT_EQ(picker->toolBar()->frame().y(), H);
    EXPECT_EQ(picker->pickerView()->frame().y(), H + 36);
    EXPECT_EQ(picker->superview(), window) << "still sliding";
    mztest::ui::advance(PLDatePicker::kAnimationDuration);
    EXPECT_FALSE(picker->superview());
  }
}

TEST_F(DatePickerFixture, OkWithoutAHandlerOnlyClosesAndTheTitleFallsBack) {
  // The handler is null, so OK must close the sheet without calling it.
  auto picker = PLDatePicker::initWithSelectedDate("", nullptr);
  picker->showInView();
  EXPECT_TRUE(mztest::ui::findByText(picker->toolBar(), "请选择时间"));
  picker->okAction();
  mztest::ui::advance(PLDatePicker::kAnimationDuration);
  EXPECT_FALSE(picker->superview());

  auto titled = make("", "开始时间");
  EXPECT_TRUE(mztest::ui::findByText(titled->toolBar(), "开始时间"));
  EXPECT_EQ(titled->toolBar()->tag(), PLDatePicker::kToolBarTag);
  // Wheel widths on a 320-point screen: the day takes 1.6 thirds, the rest is shared.
  const double day = 320.0 / 3 * 1.6;
  // The day wheel gets about 170.67 points. Of the remaining 149.33, 40 are kept free and the rest
  // is halved to 54.67; the minute wheel is 5 narrower.
  EXPECT_DOUBLE_EQ(*titled->widthForComponent(*titled->pickerView(), 0), day);
  EXPECT_DOUBLE_EQ(*titled->widthForComponent(*titled->pickerView(), 1), (320 - day - 40) * 0.5);
  EXPECT_DOUBLE_EQ(*titled->widthForComponent(*titled->pickerView(), 2), (320 - day - 40) * 0.5 - 5);
}
