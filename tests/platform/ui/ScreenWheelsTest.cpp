// Wheels and charts as a person reaches them in the text display: wheels in an alert and in a
// table row, a date wheel, chart points and pie slices, and the closing taps around a tapped row.
#include <gtest/gtest.h>

#include "platform/ui/Screen.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PieChartView.h"
#include "platform/ui/ScreenElement.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {
// Height shrinks by exactly what the top moves down, so the lower edge stays on the view's own.
// The sum counts from the window's top, so the view has to start there too.
Rect belowTheBar(ViewController& screen) {
  const double bar = Screen::kStatusBarHeight + Screen::kNavigationBarHeight;
  const Rect b = screen.view()->bounds();
  return Rect(0, bar, b.width(), b.height() - bar);
}
}  // namespace
using platform::screen::ScreenElement;
using platform::screen::ScreenText;

namespace {

// Provinces, their cities and their districts: turning a column resets the ones after it, as
// the region wheels do.
class Regions : public PickerViewDataSource, public PickerViewDelegate {
 public:
  // The cities and districts are vectors because a wheel's row number is used directly as their
  // index. The counts differ between branches (one city or two, one district or two), so a column
  // that kept its old rows would show up in the print.
  std::map<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>> tree = {
      {"北京市", {{"北京市", {"东城区", "朝阳区"}}}},
      {"浙江省", {{"杭州市", {"上城区", "西湖区"}}, {"宁波市", {"北仑区"}}}},
  };
  // The order of the first column. Each name has to be a key of `tree`: looking up a missing one
  // with `[]` would insert an empty province instead of failing.
  std::vector<std::string> provinces = {"北京市", "浙江省"};
  std::vector<std::pair<long, long>> turned;  // (component, row)

  long numberOfComponents(PickerView&) override { return 3; }
  // Later columns are counted from the rows selected in the earlier ones, so an answer holds only
  // until one of those turns. A negative city row counts as the first city, and one past the end
  // gives no districts. With 浙江省 and city row 1 (宁波市), column 2 has one row.
  long numberOfRows(PickerView& p, long c) override {
    if (c == 0) return static_cast<long>(provinces.size());
    const auto& cities = tree[provinces[static_cast<std::size_t>(p.selectedRow(0))]];
    if (c == 1) return static_cast<long>(cities.size());
    const long city = std::max(0L, p.selectedRow(1));
    return city < static_cast<long>(cities.size()) ? static_cast<long>(cities[static_cast<std::size_t>(city)].second.size()) : 0;
  }
  // Does no range check of its own: a row must lie within what numberOfRows answers for the same
  // selection, and for column 2 the selected city must exist.
  std::optional<std::string> titleForRow(PickerView& p, long row, long c) override {
    if (c == 0) return provinces[static_cast<std::size_t>(row)];
    const auto& cities = tree[provinces[static_cast<std::size_t>(p.selectedRow(0))]];
    if (c == 1) return cities[static_cast<std::size_t>(row)].first;
    return cities[static_cast<std::size_t>(p.selectedRow(1))].second[static_cast<std::size_t>(row)];
  }
  // Column 0 resets columns 1 and 2, column 1 resets column 2, and column 2 resets nothing. The
  // reload comes last, so the counts and titles are asked for again against the rows just reset.
  void didSelectRow(PickerView& p, long row, long c) override {
    turned.emplace_back(c, row);
    if (c == 0) p.selectRow(0, 1);
    if (c <= 1) p.selectRow(0, 2);
    p.reloadAllComponents();
  }
};

// An endless hour wheel: 00时 to 23时 four times over, opened in the middle.
class Hours : public PickerViewDataSource, public PickerViewDelegate {
 public:
  // Rows as the wheel reports them, not reduced to hours, so a test can tell which of the four
  // runs the wheel stopped in.
  std::vector<long> turned;
  long numberOfComponents(PickerView&) override { return 1; }
  long numberOfRows(PickerView&, long) override { return 96; }
  std::optional<std::string> titleForRow(PickerView&, long row, long) override {
    // Rows 24 apart share a title: rows 22, 46, 70 and 94 all read 22时.
    const long h = row % 24;
    return (h < 10 ? "0" : "") + std::to_string(h) + "时";
  }
  void didSelectRow(PickerView&, long row, long) override { turned.push_back(row); }
};

// A table of one row whose cell carries a wheel made by the test. The data source holds the wheel,
// so it outlives any cell it is put in.
class WheelRow : public TableViewDataSource {
 public:
  std::shared_ptr<PickerView> wheel;
  long numberOfRows(TableView&, long) override { return 1; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("c", ip);
    // Cells are reused and the table may ask again, so the wheel is added only when it is not
    // already in this cell.
    if (wheel->superview() != cell->contentView()) cell->contentView()->addSubview(wheel);
    return cell;
  }
};

// Listens to the line chart and feeds the pie, so one object serves both charts of the test.
class Touched : public LineChartDelegate, public PieChartDataSource {
 public:
  std::vector<std::size_t> points;
  // The index counts from 0, while the number given to touchChart counts from 1.
  void lineChartTouchedPoint(Point, std::size_t index, double) override { points.push_back(index); }
  std::size_t numberOfSlicesInPieChart(PieChartView&) override { return 3; }
  double valueForSliceAtIndex(PieChartView&, std::size_t i) override { return i == 0 ? 6 : 2; }
  Color colorForSliceAtIndex(PieChartView&, std::size_t) override { return Color::redColor(); }
};

class ScreenWheelsTest : public ::testing::Test {
 protected:
  // Leaves an empty titled screen inside a navigation stack, shown and settled. Each test then
  // adds its own views to `screen->view()`.
  void SetUp() override {
    screen = std::make_shared<ViewController>();
    screen->setTitle("表单");
    mztest::ui::showInWindow(NavigationController::make(screen));
    mztest::ui::advance(1);
  }
  // A miss is recorded as a failure without stopping the test, and the caller gets an empty
  // element to go on with. A found element is a reference obtained from `shown`, so use it while
  // that print lives; a capture passed in directly lasts until the end of the full expression.
  static const ScreenElement& element(const ScreenText& shown, const std::string& label) {
    const auto* e = shown.find(label);
    if (!e) ADD_FAILURE() << "no " << label << " in\n" << shown.text();
    static const ScreenElement none;
    return e ? *e : none;
  }
  std::shared_ptr<ViewController> screen;
};

}  // namespace

TEST_F(ScreenWheelsTest, WheelsInAnAlertPrintBeforeItsButtonsAndTurnColumnByColumn) {
  auto regions = std::make_shared<Regions>();
  auto wheel = std::make_shared<PickerView>(Rect(0, 0, 300, 180));
  wheel->setDataSource(regions);
  wheel->setDelegate(regions);
  wheel->reloadAllComponents();
  auto sheet = std::make_shared<AlertController>(std::nullopt, std::string("\n\n\n"), AlertController::Style::ActionSheet);
  sheet->view()->addSubview(wheel);
  // Added first, yet expected last in the print: the cancel action follows the others whatever the
  // order of adding.
  sheet->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
  sheet->addAction(std::make_shared<AlertAction>("确定", AlertAction::Style::Default));
  screen->presentViewController(sheet, true);
  // The sheet is presented animated, so time has to move on before the print is taken.
  mztest::ui::advance(1);

  auto shown = ScreenText::capture();
  // The counts follow the opening selection: two provinces, one city in 北京市, two districts in that
  // city.
  EXPECT_NE(shown.text().find("  [1 picker: 北京市 (2 choices)]\n  [2 picker: 北京市 (1 choices)]\n  [3 picker: 东城区 (2 choices)]\n"
                              "  [4 确定] [5 取消]\n"),
            std::string::npos)
      << shown.text();

  // Each value turns the next column, and the later columns answer the earlier turns.
  ASSERT_TRUE(screen::pick(element(shown, "1"), {"浙江省", "宁波市", "北仑区"}));
  // One entry for each value picked. The resets that didSelectRow makes through selectRow are not
  // reported back; otherwise (1, 0) and (2, 0) would stand between these.
  EXPECT_EQ(regions->turned, (std::vector<std::pair<long, long>>{{0, 1}, {1, 1}, {2, 0}}));
  // A print is a snapshot, so the turned wheel needs a new one.
  shown = ScreenText::capture();
  EXPECT_TRUE(shown.contains("[2 picker: 宁波市 (2 choices)]")) << shown.text();
  EXPECT_TRUE(shown.contains("[3 picker: 北仑区 (1 choices)]")) << shown.text();

  // From the second column on, and by row number.
  ASSERT_TRUE(screen::pick(element(shown, "2"), {"#1", "西湖区"}));
  // Row numbers in a pick count from 1, so "#1" is row 0, 杭州市. Turning that column resets the
  // districts to row 0 before the second value moves them to 西湖区, row 1.
  EXPECT_EQ(wheel->selectedRow(1), 0);
  EXPECT_EQ(wheel->selectedRow(2), 1);

  struct Refused {
    const char* element;
    std::vector<std::string> values;
    const char* reason;
  };
  // The wheel now stands on 浙江省 and 杭州市. "#0" is refused as an unknown title, since numbering
  // starts at 1. From element 3 only one column is left for two values, and element 4 is the 确定
  // button.
  for (const auto& c : std::vector<Refused>{{"1", {"上海市"}, "column 1 has no choice \"上海市\"; choices: \"北京市\", \"浙江省\""},
                                            {"1", {"#3"}, "column 1 has 2 rows, not 3"},
                                            {"1", {"#0"}, "no choice \"#0\""},
                                            {"3", {"西湖区", "x"}, "has 1 column(s) from here, not 2"},
                                            {"4", {"x"}, "is not a picker"}}) {
    SCOPED_TRACE(c.reason);
    const auto turned = regions->turned.size();
    auto result = screen::pick(element(ScreenText::capture(), c.element), c.values);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find(c.reason), std::string::npos) << result.error().message;
    // The case on element 3 is exempt: its first value is a real choice of that column, and the
    // number of turns is not checked there.
    if (std::string(c.element) != "3") {
      EXPECT_EQ(regions->turned.size(), turned) << "a refused value turns nothing";
    }
  }
}

TEST_F(ScreenWheelsTest, AWheelInATableRowIsItsOwnElementAndARepeatedTitleTurnsTheShortWay) {
  auto hours = std::make_shared<Hours>();
  auto rows = std::make_shared<WheelRow>();
  rows->wheel = std::make_shared<PickerView>(Rect(0, 0, 320, 160));
  rows->wheel->setDataSource(hours);
  rows->wheel->setDelegate(hours);
  rows->wheel->reloadAllComponents();
  // 48 is 2 × 24, the start of the third run, with two whole runs on either side. A row set from
  // code is not reported: the first pick below must leave exactly one entry.
  rows->wheel->selectRow(48, 0);  // 00时 in the middle
  // Below the bar, which lies over the rows of a list under it.
  auto table = std::make_shared<TableView>(belowTheBar(*screen));
  table->registerCell("c", CellStyle::Default);
  table->setDataSource(rows);
  // The row holds the whole wheel, so a finger on it reaches it.
  table->setRowHeight(160);
  screen->view()->addSubview(table);
  table->reloadData();
  // The row's cell, and the wheel in it, must be laid out before the print is taken; no time is
  // advanced in this test to do it.
  table->layoutIfNeeded();

  auto shown = ScreenText::capture();
  // A row holding nothing but its wheel is no element of its own.
  EXPECT_TRUE(shown.contains("- [1 picker: 00时 (96 choices)]")) << shown.text();
  ASSERT_TRUE(screen::pick(element(shown, "1"), {"22时"}));
  // From row 48 the candidates 22, 46, 70 and 94 lie 26, 2, 22 and 46 rows away, so 46 is the
  // nearest.
  EXPECT_EQ(hours->turned, std::vector<long>{46}) << "back two hours, not on 22 hours";
  ASSERT_TRUE(screen::pick(element(ScreenText::capture(), "1"), {"01时"}));
  // From row 46 the rows reading 01时 are 1, 25, 49 and 73. Row 49 is three away, so the wheel runs
  // forward past midnight.
  EXPECT_EQ(hours->turned.back(), 49);
}

TEST_F(ScreenWheelsTest, ADateWheelReadsAndTakesItsValueAsItsModeShowsIt) {
  using namespace std::chrono;
  auto wheel = std::make_shared<DatePicker>(Rect(0, 100, 320, 216));
  wheel->setMode(DatePicker::Mode::Date);
  // Midnight at UTC+8 is 16:00 UTC on the day before, here 31 May. The print says 1 June only if
  // the wheel reads its date in that zone.
  wheel->setDate(TimePoint(sys_days(year(2027) / 6 / 1)) - hours(8));  // midnight in Shanghai
  std::vector<TimePoint> picked;
  // The wheel is captured by reference: a shared pointer to it held in its own action would keep
  // it alive for good.
  wheel->addAction(kValueChanged, [&](Control&) { picked.push_back(*wheel->date()); });
  screen->view()->addSubview(wheel);

  auto shown = ScreenText::capture();
  EXPECT_TRUE(shown.contains("[1 date: 2027-06-01]")) << shown.text();
  ASSERT_TRUE(screen::pick(element(shown, "1"), {"2027-06-10"}));
  ASSERT_EQ(picked.size(), 1u);
  // Only the day moves; the time stays at local midnight.
  EXPECT_EQ(picked[0], TimePoint(sys_days(year(2027) / 6 / 10)) - hours(8));
  EXPECT_TRUE(ScreenText::capture().contains("[1 date: 2027-06-10]"));

  // The date is untouched by the change of mode, but it now prints with its time and a pick takes
  // two values, day and time.
  wheel->setMode(DatePicker::Mode::DateAndTime);
  EXPECT_TRUE(ScreenText::capture().contains("[1 date: 2027-06-10 00:00]"));
  ASSERT_TRUE(screen::pick(element(ScreenText::capture(), "1"), {"2027-06-11", "09:30"}));
  EXPECT_TRUE(ScreenText::capture().contains("[1 date: 2027-06-11 09:30]"));
  // A day that does not exist, a day without the time this mode needs, and a word that is no date.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"2027-02-30", "10:00"}, {"2027-06-11"}, {"明天"}}) {
    EXPECT_FALSE(screen::pick(element(ScreenText::capture(), "1"), bad)) << bad.front();
  }
  // A day and time picked together count as one change, and the three refused picks add none.
  EXPECT_EQ(picked.size(), 2u);
}

TEST_F(ScreenWheelsTest, ChartPointsAndPieSlicesAreTouchedThroughTheChartsOwnTouch) {
  auto listener = std::make_shared<Touched>();
  auto chart = std::make_shared<LineChartView>(Rect(0, 100, 320, 200));
  auto line = std::make_shared<LineChartSeries>();
  line->itemCount = 4;
  line->valueAt = [](std::size_t i) { return static_cast<double>(i + 1); };
  chart->setChartData({line});
  chart->strokeChart(false);
  screen->view()->addSubview(chart);
  EXPECT_FALSE(ScreenText::capture().find("1")) << "nobody listens: the chart only reads";

  chart->setDelegate(listener);
  auto pie = std::make_shared<PieChartView>(Rect(0, 320, 200, 200));
  pie->setDataSource(listener);
  pie->reloadData();
  screen->view()->addSubview(pie);
  // The line's highest value is 4, and its scale runs from 0 in five steps of 4 / 5 = 0.8.
  auto shown = ScreenText::capture();
  // The figures of its scale, drawn beside the plot, are read with it.
  EXPECT_TRUE(shown.contains("[1 chart; line 1: 1 2 3 4; scale: 0 0.8 1.6 2.4 3.2 4]")) << shown.text();
  EXPECT_TRUE(shown.contains("[2 pie: 6 2 2]")) << shown.text();

  ASSERT_TRUE(screen::touchChart(element(shown, "1"), 3));
  EXPECT_EQ(listener->points, std::vector<std::size_t>{2});
  EXPECT_DOUBLE_EQ(chart->touchIndicator()->frame().midX(), chart->xOfPoint(2));
  // Point 0 lies before the first, point 5 after the last of four, and slice 4 after the last of
  // three.
  for (const auto& [target, index] : std::vector<std::pair<const char*, long>>{{"1", 0}, {"1", 5}, {"2", 4}}) {
    EXPECT_FALSE(screen::touchChart(element(shown, target), index)) << target << " " << index;
  }
  // A refused touch never reaches the delegate.
  EXPECT_EQ(listener->points.size(), 1u);

  // Ends on slice 0, so the touch after the loop falls on the slice already selected.
  for (std::size_t slice : {1u, 2u, 0u}) {
    ASSERT_TRUE(screen::touchChart(element(shown, "2"), static_cast<long>(slice) + 1));
    EXPECT_EQ(pie->selectedIndex(), slice);
  }
  ASSERT_TRUE(screen::touchChart(element(shown, "2"), 1));
  EXPECT_FALSE(pie->selectedIndex()) << "a second touch lets the slice go";
  EXPECT_FALSE(screen::tap(element(shown, "1"))) << "a chart is touched, not tapped";
}

// A tap gesture around a table that leaves touches to the rows (closing a drop-down) sees a
// person's tap on a row first; its delegate still decides.
TEST_F(ScreenWheelsTest, ATapOnARowIsSeenByTheClosingTapsAroundIt) {
  // Rows and gestures write to one list, so the order between a closing tap and the row's
  // selection can be checked.
  struct Rows : TableViewDataSource, TableViewDelegate, GestureRecognizerDelegate {
    std::vector<std::string> events;
    // The answer given for both gestures, as both have this object as their delegate.
    bool letTapsThrough = true;
    long numberOfRows(TableView&, long) override { return 2; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
      auto cell = t.dequeueReusableCell("c", ip);
      cell->textLabel()->setText("行" + std::to_string(ip.row + 1));
      return cell;
    }
    void didSelectRow(TableView&, IndexPath ip) override { events.push_back("row " + std::to_string(ip.row + 1)); }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, View&) override { return letTapsThrough; }
  };
  auto rows = std::make_shared<Rows>();
  // Below the bar, which lies over the rows of a list under it.
  auto table = std::make_shared<TableView>(belowTheBar(*screen));
  table->registerCell("c", CellStyle::Default);
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  table->reloadData();
  table->layoutIfNeeded();
  // Two gestures alike but for whether they cancel touches in the view, both on the view that
  // holds the table.
  for (const bool cancels : {false, true}) {
    auto closing = std::make_shared<TapGestureRecognizer>();
    closing->setCancelsTouchesInView(cancels);
    closing->setDelegate(rows);
    // `cancels` is copied because the loop variable is gone by the time the tap comes; `rows`
    // lives on in the test.
    closing->addAction([&, cancels](GestureRecognizer&) { rows->events.push_back(cancels ? "cancelling" : "close"); });
    screen->view()->addGestureRecognizer(closing);
  }

  ASSERT_TRUE(screen::tap(element(ScreenText::capture(), "行2")));
  EXPECT_EQ(rows->events, (std::vector<std::string>{"close", "row 2"})) << "only the tap that leaves touches to the rows";
  // With the delegate refusing, neither gesture may act, yet the row must still be selected.
  rows->letTapsThrough = false;
  rows->events.clear();
  ASSERT_TRUE(screen::tap(element(ScreenText::capture(), "行1")));
  EXPECT_EQ(rows->events, std::vector<std::string>{"row 1"});
}
