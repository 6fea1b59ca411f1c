/*
 * Exercises three chooser screens, for the goods type, the page template and the start of sale,
 * and the text conversions behind the last. Each fixture's `open` fills in the current value,
 * connects the screen's block to `handed` and pushes it; the test then taps or spins, settles, and
 * checks both the top screen and what was handed back. An empty `handed` is as telling as a filled
 * one, since some ways of leaving must not change the item. Sale times are read in Shanghai time
 * whatever the device's zone is.
 */
#include <gtest/gtest.h>

#include "goods/MZProductPageTemplateController.h"
#include "goods/MZProductTypeController.h"
#include "goods/MZSaleTimeText.h"
#include "goods/MZSellingTimeController.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "tests/goods/GoodsTestSupport.h"

namespace {

namespace ui = mztest::ui;
using namespace std::chrono_literals;

class GoodsChoosersTest : public goodstest::GoodsScreenTest {
 protected:
  // The main run loop's clock, which moves during a test, so later readings can lie after
  // `kStart`.
  platform::TimePoint now() const { return platform::RunLoop::main().clock().now(); }
  // 2026-01-01 08:00:00 in Shanghai; screen transitions move the clock on from there.
  static constexpr platform::TimePoint kStart{platform::ManualClock::kDefaultStart};
};

// --- goods type

class ProductTypeTest : public GoodsChoosersTest {
 protected:
  // `withBlock` false leaves `confirmTypeBlock` unset, to show that a choice without a receiver
  // still closes the screen.
  std::shared_ptr<MZProductTypeController> open(long type, bool withBlock = true) {
    auto screen = std::make_shared<MZProductTypeController>();
    screen->productType = type;
    if (withBlock) screen->confirmTypeBlock = [this](long chosen) { handed.push_back(chosen); };
    push(screen);
    return screen;
  }
  static std::shared_ptr<MZProductTypeCell> cell(MZProductTypeController& screen, long row) {
    return std::dynamic_pointer_cast<MZProductTypeCell>(screen.tableView->cellForRow({0, row}));
  }
  // A cell without a check mark counts as unchecked, so a missing mark fails the expectation
  // instead of crashing.
  static bool checked(MZProductTypeController& screen, long row) {
    auto c = cell(screen, row);
    return c->checkMark && c->checkMark->isHighlighted();
  }
  std::vector<long> handed;
};

TEST_F(ProductTypeTest, TheCurrentTypeIsCheckedAndATapHandsTheRowsTypeBack) {
  struct Case {
    long current;
    long tapped;
  };
  // Types count from 1 and rows from 0, so row 0 is type 1 and tapping row 1 hands back 2. The
  // first pair taps the row already checked, which still hands its type back.
  for (const Case c : {Case{1, 1}, Case{1, 0}, Case{2, 0}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << c.current << " tap " << c.tapped);
    handed.clear();
    auto screen = open(c.current);
    EXPECT_EQ(screen->title(), "商品类型");
    ASSERT_EQ(screen->tableView->numberOfRows(0), 2);
    EXPECT_EQ(ui::visibleTexts(cell(*screen, 0)), (std::vector<std::string>{"实物商品", "物流发货"}));
    EXPECT_EQ(ui::visibleTexts(cell(*screen, 1)), (std::vector<std::string>{"虚拟商品", "无需物流"}));
    EXPECT_EQ(checked(*screen, 0), c.current == 1);
    EXPECT_EQ(checked(*screen, 1), c.current == 2);
    ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, c.tapped}));
    settle();
    EXPECT_EQ(top(), root);
    EXPECT_EQ(handed, std::vector<long>{c.tapped + 1});  // the checked row too
  }
}

TEST_F(ProductTypeTest, TheFooterExplainsBothTypes) {
  auto screen = open(1);
  auto texts = ui::visibleTexts(screen->view());
  EXPECT_NE(std::find(texts.begin(), texts.end(), MZProductTypeController::kPhysicalNote), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), MZProductTypeController::kVirtualNote), texts.end());
}

TEST_F(ProductTypeTest, BackOrNoBlockHandsNothing) {
  open(1);
  ui::tapBack(*nav);
  settle();
  EXPECT_EQ(top(), root);
  auto screen = open(2, false);
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_TRUE(handed.empty());
}

// --- page template

class PageTemplateTest : public GoodsChoosersTest {
 protected:
  // -1 and -2 are the two fixed templates. A custom one has another id and comes with a name.
  std::shared_ptr<MZProductPageTemplateController> open(std::int64_t id, std::optional<std::string> custom = {}) {
    auto screen = std::make_shared<MZProductPageTemplateController>();
    screen->templateType = id;
    screen->customeTemplateName = custom;
    screen->confirmTemplateBlock = [this](std::int64_t chosen) { handed.push_back(chosen); };
    push(screen);
    return screen;
  }
  static std::shared_ptr<MZProductTemplateCell> item(MZProductPageTemplateController& screen, long index) {
    return std::dynamic_pointer_cast<MZProductTemplateCell>(screen.collectionView->cellForItem({0, index}));
  }
  // Joins each fixed template's title with its button's words, so one comparison shows both which
  // is in use and that the other is not.
  static std::vector<std::string> marks(MZProductPageTemplateController& screen) {
    std::vector<std::string> out;
    for (long i = 0; i < 2; ++i) {
      auto cell = item(screen, i);
      out.push_back(cell->templateTitle->text() + ":" + cell->templateBtn->currentTitle());
    }
    return out;
  }
  // Taps the bar's left item, so the screen's own leaving code runs. A failed assertion ends this
  // helper alone; the calling test goes on.
  void back(MZProductPageTemplateController& screen) {
    ASSERT_TRUE(ui::tap(*screen.navigationItem().leftBarButtonItem()));
    settle();
  }
  std::vector<std::int64_t> handed;
};

TEST_F(PageTemplateTest, TheFixedTemplateInUseIsMarkedAndBackHandsItBack) {
  struct Case {
    std::int64_t id;
    std::vector<std::string> marks;
  };
  const std::vector<Case> cases = {
      {-1, {"普通版:正在使用", "简洁流畅版:使用此模版"}},
      {-2, {"普通版:使用此模版", "简洁流畅版:正在使用"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    handed.clear();
    auto screen = open(c.id);
    EXPECT_EQ(screen->title(), "商品页模版");
    // Without a custom template its row collapses to no height, and the fixed templates' row is
    // the item height plus 30.
    EXPECT_EQ(screen->rowHeight(0), 0);  // no custom template row
    EXPECT_EQ(screen->rowHeight(1), screen->itemSize().height + 30);
    ASSERT_EQ(screen->collectionView->numberOfItems(0), 2);
    EXPECT_EQ(marks(*screen), c.marks);
    back(*screen);
    EXPECT_EQ(top(), root);
    // Unlike the goods type, going back here hands over the template in use.
    EXPECT_EQ(handed, std::vector<std::int64_t>{c.id});
  }
}

TEST_F(PageTemplateTest, TappingATemplateHandsItBackEvenWhenAlreadyInUse) {
  for (long index : {0L, 1L}) {
    handed.clear();
    auto screen = open(-1);
    // The finger meets the item itself, no control laid over it.
    auto cell = item(*screen, index);
    const auto frame = cell->frame();
    // The frame is in the superview's coordinates, so its middle is converted to the window's
    // before the hit test. This finds the view a finger would really meet.
    auto touched = ui::keyWindow()->hitTest(cell->superview()->convertPoint({frame.midX(), frame.midY()}, nullptr));
    ASSERT_TRUE(touched);
    EXPECT_TRUE(touched == cell || touched->isDescendantOf(*cell));
    // A control there would take the touch for itself, and the item would not be selected.
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::Control>(touched));
    ASSERT_TRUE(screen->collectionView->tapItem({0, index}));
    settle();
    EXPECT_EQ(top(), root);
    EXPECT_EQ(handed, std::vector<std::int64_t>{index == 0 ? -1 : -2});
  }
}

TEST_F(PageTemplateTest, ACustomTemplateIsKeptUnlessAFixedOneIsConfirmed) {
  auto screen = open(5, std::string("双十一页"));
  EXPECT_EQ(screen->rowHeight(0), MZProductPageTemplateController::kCustomRowHeight);
  EXPECT_EQ(marks(*screen), (std::vector<std::string>{"普通版:使用此模版", "简洁流畅版:使用此模版"}));

  // The cell's own control warns first; cancelling leaves it unmarked.
  auto concise = item(*screen, 1);
  // With a custom template in use, choosing a fixed one cannot be undone on the phone, hence the
  // question before anything is handed back.
  ASSERT_TRUE(ui::tap(*concise->selectButton));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, MZProductTemplateCell::noticeMessage());
  EXPECT_EQ(ui::visibleAlert()->message.rfind("若使用该模版，手机端无法切换回自定义模版。\n如需切换回自定义模版，可登录", 0), 0u);
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_FALSE(concise->isSelected());
  back(*screen);
  EXPECT_EQ(top(), root);
  // The custom template stays: its id is not handed back, although a fixed template's would be.
  EXPECT_TRUE(handed.empty());

  // Confirmed, the fixed template is chosen as a tap on its item chooses it.
  screen = open(5, std::string("双十一页"));
  concise = item(*screen, 1);
  ASSERT_TRUE(ui::tap(*concise->selectButton));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_EQ(handed, std::vector<std::int64_t>{-2});
}

// --- sale start

class SellingTimeTest : public GoodsChoosersTest {
 protected:
  std::shared_ptr<MZSellingTimeController> open(std::optional<platform::TimePoint> date) {
    auto screen = std::make_shared<MZSellingTimeController>();
    screen->sellingDate = date;
    screen->SellingTimeBlcok = [this](platform::TimePoint chosen) { handed.push_back(chosen); };
    push(screen);
    return screen;
  }
  void back(MZSellingTimeController& screen) {
    ASSERT_TRUE(ui::tap(*screen.navigationItem().leftBarButtonItem()));
    settle();
  }
  // The columns are hour, minute and second. Zero sits at the middle row of each wheel, so hour 9
  // is row `kHourMiddle` + 9; the seconds share the minutes' middle.
  static void spinTime(MZSellingTimeController& screen, long hour, long minute, long second) {
    auto& wheel = *screen.timePicker;
    wheel.spinToRow(MZHoursMinutesSecondsPicker::kHourMiddle + hour, 0);
    wheel.spinToRow(MZHoursMinutesSecondsPicker::kMinuteMiddle + minute, 1);
    wheel.spinToRow(MZHoursMinutesSecondsPicker::kMinuteMiddle + second, 2);
  }
  std::vector<platform::TimePoint> handed;
};

TEST_F(SellingTimeTest, OpensOnTheGivenDayAndTimeAndLeavesAtOnceWhenUntouched) {
  const auto sale = kStart + 48h + 30min;  // 2026-01-03 08:30:00
  auto screen = open(sale);
  EXPECT_EQ(screen->title(), "开始出售时间");
  EXPECT_EQ(screen->date, std::optional<std::string>("2026年01月03日"));
  EXPECT_EQ(screen->time, std::optional<std::string>("08时30分00秒"));
  EXPECT_EQ(MZSaleTimeText::dayText(*screen->datePicker->date()), "2026年01月03日");
  EXPECT_EQ(screen->timePicker->selectTime(), "08时30分00秒");
  ASSERT_TRUE(screen->datePicker->minimumDate());
  // The earliest day is taken from the clock when the screen is set up. Transitions have moved the
  // clock since `kStart`, so the value is checked between two bounds, not for equality.
  EXPECT_GE(*screen->datePicker->minimumDate(), kStart);
  EXPECT_LE(*screen->datePicker->minimumDate(), now());
  auto texts = ui::visibleTexts(screen->view());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "选择日期"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "选择时间"), texts.end());
  back(*screen);
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_EQ(top(), root);
  EXPECT_TRUE(handed.empty());
}

TEST_F(SellingTimeTest, LeavingAfterMovingAWheelAsks) {
  auto screen = open(std::nullopt);
  // With no sale time given, the time wheels start at midnight, not at the present time.
  EXPECT_EQ(screen->timePicker->selectTime(), "00时00分00秒");
  spinTime(*screen, 9, 15, 0);
  back(*screen);
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "确定放弃设置开始出售时间设置？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(top(), screen);
  // Cancelling kept the screen open. The day moves to January 2 and the time returns to midnight,
  // so the day is the one difference left.
  ASSERT_TRUE(screen->datePicker->pickDate(kStart + 24h));
  spinTime(*screen, 0, 0, 0);  // the day alone still counts as a change
  back(*screen);
  ASSERT_TRUE(ui::pressAlertButton("放弃"));
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_TRUE(handed.empty());
}

TEST_F(SellingTimeTest, ConfirmHandsBackTheShanghaiMomentWhateverTheDeviceZone) {
  // The zone is static state shared with other tests, so the one in force is kept and put back at
  // the end.
  const std::string saved = platform::TimeZones::current();
  for (const char* zone : {"Asia/Shanghai", "America/New_York", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(zone);
    platform::TimeZones::setCurrent(zone);
    handed.clear();
    auto screen = open(std::nullopt);
    // 72 hours after `kStart` is January 4 at 08:00. The day comes from here and the time from the
    // wheels.
    ASSERT_TRUE(screen->datePicker->pickDate(kStart + 72h));  // 2026-01-04
    spinTime(*screen, 21, 5, 9);
    ASSERT_TRUE(ui::tap(*screen->confirmBtn));
    settle();
    EXPECT_EQ(top(), root);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(MZSaleTimeText::formText(handed[0]), "2026-01-04 21:05:09");
    // 21:05:09 in Shanghai is 13:05:09 UTC. Read in the device's zone, the same wheels would give
    // a moment 13 hours later for New York and 6 hours earlier for Kiritimati.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(handed[0].time_since_epoch()).count(),
              1767531909);  // 2026-01-04 13:05:09 UTC

    // Opened again with that moment, the wheels show what was picked.
    screen = open(handed[0]);
    EXPECT_EQ(screen->date, std::optional<std::string>("2026年01月04日"));
    EXPECT_EQ(screen->time, std::optional<std::string>("21时05分09秒"));
    back(*screen);
    EXPECT_EQ(top(), root);
  }
  platform::TimeZones::setCurrent(saved);
}

TEST_F(SellingTimeTest, TodayAtAnEarlierTimeIsHandedBackAsThatPastMoment) {
  auto screen = open(std::nullopt);
  spinTime(*screen, 7, 0, 0);
  ASSERT_TRUE(ui::tap(*screen->confirmBtn));
  settle();
  ASSERT_EQ(handed.size(), 1u);
  // 07:00 is an hour before the 08:00 start. The lower limit concerns days, so an earlier time
  // today is handed back as picked and not moved to the present.
  EXPECT_EQ(handed[0], kStart - 1h);
}

TEST_F(SellingTimeTest, TheDateWheelOffersNoDayBeforeToday) {
  // Ten days before `kStart` is December 22, so the wheel shows today instead.
  auto screen = open(kStart - 240h);
  EXPECT_EQ(MZSaleTimeText::dayText(*screen->datePicker->date()), "2026年01月01日");
  // The pick itself succeeds, but the wheel settles on the earliest day it offers.
  ASSERT_TRUE(screen->datePicker->pickDate(kStart - 48h));
  EXPECT_EQ(MZSaleTimeText::dayText(*screen->datePicker->date()), "2026年01月01日");
}

TEST(SaleTimeText, DaysRoundTripOnTheGregorianCalendarAndRejectOtherText) {
  const auto t = platform::TimePoint(std::chrono::seconds(1767531909));
  EXPECT_EQ(MZSaleTimeText::fullText(t), "2026年01月04日 21时05分09秒");
  EXPECT_EQ(MZSaleTimeText::parseFull(MZSaleTimeText::fullText(t)), t);
  // A day alone means its midnight in Shanghai, which is 16:00 UTC on January 3.
  EXPECT_EQ(MZSaleTimeText::parseDay("2026年01月04日"), platform::TimePoint(std::chrono::seconds(1767456000)));
  // Other separators, missing seconds and an era year are all refused; nothing is filled in for a
  // missing part.
  for (const char* bad : {"", "2026-01-04", "2026年01月04日 21时05分", "令和8年01月04日"}) {
    EXPECT_FALSE(MZSaleTimeText::parseFull(bad)) << bad;
  }
}

}  // namespace
