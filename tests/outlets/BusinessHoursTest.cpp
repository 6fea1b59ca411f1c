// Business hours: the weekday sort, the merge of equal times, the days other entries use, edits by
// identity, the add button at seven days, the wheels, the weekday chooser and the editor's checks.
#include <gtest/gtest.h>

#include "outlets/MZDoorShopBSTimeCell.h"
#include "outlets/MZDoorShopBSTimeSettingViewController.h"
#include "outlets/MZDoorShopBSTimeViewController.h"
#include "outlets/MZDoorShopSetRepeatDateController.h"
#include "outlets/MZSortBSTime.h"
#include "platform/ui/Application.h"
#include "tests/outlets/OutletsTestSupport.h"

namespace outletstest {
namespace {

namespace ui = mztest::ui;
using Days = std::vector<std::string>;
using Entry = MZDoorShopBSTimeViewController::Entry;

// Two calls with the same times and days still give two objects. The edit test depends on this
// when it compares pointers to tell a kept entry from a replaced one.
Entry entry(const std::string& open, const std::string& close, Days days) {
  return std::make_shared<MZDoorShopBSTimeModel>(MZDoorShopBSTimeModel{open, close, std::move(days)});
}

TEST(SortBSTime, WeekdaysGoInWeekOrderAndOtherTextsAfterThem) {
  struct Case {
    Days in, out;
  };
  // The third case puts 假日, which is no weekday, first on input and expects it last on output. The
  // empty case checks that there may be nothing to sort.
  const std::vector<Case> cases = {
      {{"周日", "周一", "周三"}, {"周一", "周三", "周日"}},
      {{"周五", "周二", "周四", "周六"}, {"周二", "周四", "周五", "周六"}},
      {{"假日", "周二", "周一"}, {"周一", "周二", "假日"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    auto days = c.in;
    sortBSTime(days);
    EXPECT_EQ(days, c.out);
  }
  EXPECT_EQ(MZWeekdays::join({"周一", "周二", "周五"}), "周一、周二、周五");
  // Equal opening and closing times read as the whole day. A closing time before the opening one,
  // as in 22:00 to 06:00, is shown as given and not swapped.
  EXPECT_EQ(MZDoorShopBSTimeCell::timesText({"09:00", "09:00", {}}), "全天");
  EXPECT_EQ(MZDoorShopBSTimeCell::timesText({"22:00", "06:00", {}}), "22:00 - 06:00");
}

class BusinessHours : public OutletTest {
 protected:
  // The fixture and the screen share one list, so shown() sees an edit without waiting for the
  // save block. handedBack stays null until that block runs.
  std::shared_ptr<MZDoorShopBSTimeViewController> open(std::vector<Entry> entries) {
    list = std::make_shared<std::vector<Entry>>(std::move(entries));
    screen = MZOutletScreens::make<MZDoorShopBSTimeViewController>();
    screen->setDataSouceWithBSTimeArray(list);
    screen->setSaveBSTimeBlock([this](const MZDoorShopBSTimeViewController::EntryList& back) { handedBack = back; });
    push(screen);
    return screen;
  }
  // Gives null when another screen is on top. The helpers below use the result unchecked, so the
  // editor must already be pushed and settled when they run.
  std::shared_ptr<MZDoorShopBSTimeSettingViewController> editor() {
    return std::dynamic_pointer_cast<MZDoorShopBSTimeSettingViewController>(top());
  }
  // Chooses exactly these days in the weekday chooser and confirms.
  void chooseDays(const Days& days) {
    ASSERT_TRUE(ui::selectRow(*editor()->tableView, {2, 0}));
    settle();
    auto chooser = std::dynamic_pointer_cast<MZDoorShopSetRepeatDateController>(top());
    ASSERT_TRUE(chooser);
    for (std::size_t i = 0; i < 7; ++i) {
      const bool wanted = std::find(days.begin(), days.end(), MZWeekdays::kNames[i]) != days.end();
      const bool chosen = chooser->statusOf(i) == MZDoorShopSetRepeatDateController::kChosen;
      // A tap toggles a row, so a day already in the wanted state must be left alone. A taken day
      // is not kChosen either: asking for one taps a row that ignores it, and the day is missing
      // from the result.
      if (wanted != chosen) {
        ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, static_cast<long>(i)}));
      }
    }
    ASSERT_TRUE(ui::tapButton("确定"));
    settle();
  }
  // Moves the hour wheels alone and leaves the minutes as the editor set them. The middle row
  // stands for hour 0, so adding 9 to it selects 09.
  void setTimes(long openHour, long closeHour) {
    editor()->openTime->selectRow(MZDoorShopBSTimePickerView::kMiddleHourRow + openHour, 0);
    editor()->closeTime->selectRow(MZDoorShopBSTimePickerView::kMiddleHourRow + closeHour, 0);
  }
  // A failed ASSERT in here ends this helper but not the test that called it, so later
  // expectations may fail as a consequence of the first one.
  void addEntry(long openHour, long closeHour, const Days& days) {
    ASSERT_TRUE(ui::tap(*screen->addBtn));
    settle();
    setTimes(openHour, closeHour);
    chooseDays(days);
    ASSERT_TRUE(ui::tapButton("保存"));
    settle();
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> rows;
    for (const auto& e : *list) rows.push_back(MZDoorShopBSTimeCell::timesText(*e) + " " + MZWeekdays::join(e->weekdays));
    return rows;
  }
  MZDoorShopBSTimeViewController::EntryList list;
  MZDoorShopBSTimeViewController::EntryList handedBack;
  std::shared_ptr<MZDoorShopBSTimeViewController> screen;
};

TEST_F(BusinessHours, AnEntryWithTheTimesOfAnotherIsMergedIntoItInWeekOrder) {
  open({entry("09:00", "18:00", {"周五", "周一"})});
  // These times equal the existing entry's, so no second row appears; 周三 is sorted in between 周一
  // and 周五.
  addEntry(9, 18, {"周三"});
  EXPECT_EQ(shown(), (std::vector<std::string>{"09:00 - 18:00 周一、周三、周五"}));
  // 10 to 10 matches no other entry and gets its own row, shown as the whole day because both
  // times are equal.
  addEntry(10, 10, {"周六"});
  EXPECT_EQ(shown(), (std::vector<std::string>{"09:00 - 18:00 周一、周三、周五", "全天 周六"}));
  auto back = screen->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(back);
  back->action()(*back);
  settle();
  EXPECT_EQ(handedBack, list);  // the form's own list, changed in place
}

TEST_F(BusinessHours, EditingReplacesTheEntryByIdentityOrMergesItAway) {
  auto monday = entry("08:00", "12:00", {"周一"});
  auto tuesday = entry("09:00", "18:00", {"周二"});
  auto weekend = entry("10:00", "16:00", {"周六"});
  open({monday, tuesday, weekend});
  // The edited entry is offered its own days and the free ones.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  EXPECT_EQ(editor()->cantSelectArray, (Days{"周二", "周六"}));
  EXPECT_EQ(editor()->title(), "编辑网点营业时间");
  // The Monday entry now has the times of the Tuesday one. It disappears from the list and its day
  // moves over, leaving two rows out of three.
  setTimes(9, 18);
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"09:00 - 18:00 周一、周二", "10:00 - 16:00 周六"}));
  // Compares pointers: the entry that was merged into is still the same object, now with 周一 added.
  EXPECT_EQ((*list)[0], tuesday);
  // Changing only the days keeps the entry at its place, as a new object.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {1, 0}));
  settle();
  chooseDays({"周六", "周日"});
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"09:00 - 18:00 周一、周二", "10:00 - 16:00 周六、周日"}));
  // The test still holds the old object, so its address cannot be reused and the inequality really
  // shows a new one.
  EXPECT_NE((*list)[1], weekend);
  // Deleting asks nothing.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  ASSERT_TRUE(ui::tapButton("删除"));
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"10:00 - 16:00 周六、周日"}));
}

TEST_F(BusinessHours, TheAddButtonHidesOnceEveryDayIsSetAndTheNoteShows) {
  auto all = entry("09:00", "18:00", {"周一", "周二", "周三", "周四", "周五", "周六", "周日"});
  open({all});
  EXPECT_TRUE(screen->addBtn->isHidden());
  EXPECT_NE(ui::findByText(screen->view(), MZDoorShopBSTimeViewController::kFullWeekNote), nullptr);
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  ASSERT_TRUE(ui::tapButton("删除"));
  settle();
  EXPECT_TRUE(list->empty());
  EXPECT_FALSE(screen->addBtn->isHidden());
  // A new entry is offered only the days no entry uses.
  screen->bsTimeArray->push_back(entry("09:00", "12:00", {"周一", "周二"}));
  // The entry was pushed straight into the array, behind the screen's back, so the screen has to
  // reload before the add button is used.
  screen->reloadData();
  ASSERT_TRUE(ui::tap(*screen->addBtn));
  settle();
  EXPECT_EQ(editor()->cantSelectArray, (Days{"周一", "周二"}));
}

TEST(BSTimePicker, TheWheelsRepeatTheirTitlesAndStartInTheMiddle) {
  auto picker = MZDoorShopBSTimePickerView::make(platform::Rect(0, 0, 320, 160));
  // The hours are 24 titles repeated 24 times and the quarters 4 titles repeated 500 times. Row
  // modulo 24 is the hour, and row modulo 4 times 15 is the minute.
  EXPECT_EQ(picker->hoursArray.size(), 576u);
  EXPECT_EQ(picker->minsArray.size(), 2000u);
  EXPECT_EQ(picker->hoursArray[9], "09时");
  EXPECT_EQ(picker->minsArray[1], "15分");
  struct Case {
    std::optional<std::string> time;
    long hourRow, minuteRow;
    const char* shown;
  };
  // The middles are 288 = 12 x 24 and 1000 = 250 x 4, both showing zero. 09:45 lands on 288 + 9
  // and 1000 + 3. Minutes go down to the quarter, so 23:59 gives 23:45, and a text that is no time
  // falls back to 00:00.
  const std::vector<Case> cases = {
      {std::nullopt, 288, 1000, "00:00"},
      {"09:45", 297, 1003, "09:45"},
      {"08:10", 296, 1000, "08:00"},
      {"23:59", 311, 1003, "23:45"},
      {"9点半", 288, 1000, "00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time.value_or("none"));
    // One picker serves all cases, so the last one also proves that an unreadable time moves the
    // wheels back from 23:45 instead of leaving them there.
    picker->initTime(c.time);
    EXPECT_EQ(picker->selectedRow(0), c.hourRow);
    EXPECT_EQ(picker->selectedRow(1), c.minuteRow);
    EXPECT_EQ(picker->selectTime(), c.shown);
  }
}

TEST_F(BusinessHours, TheChooserMarksChosenAndTakenDaysAndHandsBackOnlyOnConfirm) {
  auto chooser = MZOutletScreens::make<MZDoorShopSetRepeatDateController>();
  chooser->setSelectArray({"周三", "周一"});
  chooser->setCantSelectArray({"周一", "周五"});
  Days got = {"untouched"};
  chooser->setSetRepeatDateBlock([&](const Days& days) { got = days; });
  push(chooser);
  // In week order, -1 is taken, 0 free and 1 chosen. 周一 was given both as chosen and as taken, and
  // taken wins.
  const std::vector<int> expected = {-1, 0, 1, 0, -1, 0, 0};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(chooser->statusOf(i), expected[i]) << i;
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, 4}));  // taken: ignored
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, 6}));
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, 1}));
  EXPECT_EQ(chooser->statusOf(4), -1);
  chooser->backToLastVC();
  settle();
  EXPECT_EQ(got, Days{"untouched"});
  // The same chooser is pushed again with its taps kept, so confirming hands back 周二 and 周日 beside
  // 周三. 周一 is left out because it is taken.
  push(chooser);
  ASSERT_TRUE(ui::tapButton("确定"));
  settle();
  EXPECT_EQ(got, (Days{"周二", "周三", "周日"}));
}

TEST_F(BusinessHours, ANewEntryNeedsADayAndLeavingAfterAChangeAsks) {
  open({});
  ASSERT_TRUE(ui::tap(*screen->addBtn));
  settle();
  auto edit = editor();
  EXPECT_EQ(edit->title(), "新增网点营业时间");
  // The repeat label still holds its placeholder, yet no day was chosen.
  ASSERT_TRUE(ui::tapButton("保存"));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "请选择重复日期");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  EXPECT_FALSE(edit->isChangeSetting());
  chooseDays({"周一", "周二", "周三", "周四", "周五", "周六", "周日"});
  EXPECT_EQ(edit->repeatDateLb->text(), "每天");
  chooseDays({"周一", "周二", "周三", "周四", "周五", "周六"});
  EXPECT_EQ(edit->repeatDateLb->text(), "周一、周二、周三、周四、周五、周六");
  // Confirming without a day empties the label instead of bringing the placeholder back. The
  // editor then counts as unchanged, since it again has no days, as at the start.
  chooseDays({});
  EXPECT_EQ(edit->repeatDateLb->text(), "");
  EXPECT_FALSE(edit->isChangeSetting());
  // One row past the middle is 01:00 where the editor began at 00:00, which is enough to count as
  // a change.
  edit->openTime->selectRow(MZDoorShopBSTimePickerView::kMiddleHourRow + 1, 0);
  EXPECT_TRUE(edit->isChangeSetting());
  edit->backToLastVC();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "确定放弃对营业时间编辑？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(top(), edit);
  // Cancelling closed the first question and kept the editor, so leaving has to be asked for
  // again.
  edit->backToLastVC();
  ASSERT_TRUE(ui::pressAlertButton("放弃"));
  settle();
  EXPECT_EQ(top(), screen);
  EXPECT_TRUE(list->empty());
}

TEST_F(BusinessHours, AnEditedEntryOffQuarterAsksOnLeavingAndOlderSystemsAskWithAnAlertView) {
  open({entry("08:10", "18:00", {"周一"})});
  // Under this system version the question comes without its closing question mark, which is how
  // the test tells the two alerts apart.
  platform::Application::shared().setSystemVersion("7.1");
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  auto edit = editor();
  EXPECT_EQ(edit->openTime->selectTime(), "08:00");
  // The wheels cannot show 08:10 and stand at 08:00. That differs from the stored time, so the
  // editor counts as changed before anything is touched.
  EXPECT_TRUE(edit->isChangeSetting());
  edit->backToLastVC();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "确定放弃对营业时间编辑");
  ASSERT_TRUE(ui::pressAlertButton("放弃"));
  settle();
  EXPECT_EQ(top(), screen);
  // Discarding must leave the stored time alone, not write the rounded 08:00 back.
  EXPECT_EQ((*list)[0]->open_time, "08:10");
}

}  // namespace
}  // namespace outletstest
