#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/ScreenTouch.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;
using platform::screen::ScreenText;

namespace {

const Color kRowBlue{0, 0, 1, 1};
const Color kBarRed{1, 0, 0, 1};

// Six rows of 60 points, blue.
class SixRows : public TableViewDataSource {
 public:
  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return 6; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row", ip);
    cell->textLabel()->setText("行" + std::to_string(ip.row + 1));
    cell->setBackgroundColor(kRowBlue);
    return cell;
  }
};

// A list 200 points high over a red bar of buttons laid below it, and a footer under its last
// row holding "提交". Its fourth row shows 20 points above the bar; the rest lies past its foot.
class ListOverABar : public ViewController {
 public:
  std::shared_ptr<SixRows> rows = std::make_shared<SixRows>();
  std::shared_ptr<TableView> table;
  std::shared_ptr<View> bar;
  std::shared_ptr<Button> submit;
  int submitted = 0;

  void loadView() override {
    setView(std::make_shared<View>(Screen::main().bounds()));
    view()->setBackgroundColor(Color::whiteColor());
    bar = std::make_shared<View>(Rect(0, 264, 320, 60));
    bar->setBackgroundColor(kBarRed);
    auto draft = std::make_shared<Button>(ButtonType::Custom, Rect(200, 8, 100, 44));
    draft->setTitle("存草稿");
    draft->addAction(kTouchUpInside, [](Control&) {});
    bar->addSubview(draft);
    view()->addSubview(bar);
    table = std::make_shared<TableView>(Rect(0, 64, 320, 200));
    table->registerCell("row", CellStyle::Default);
    table->setRowHeight(60);
    table->setDataSource(rows);
    auto footer = std::make_shared<View>(Rect(0, 0, 320, 60));
    submit = std::make_shared<Button>(ButtonType::Custom, Rect(20, 8, 280, 44));
    submit->setTitle("提交");
    submit->setTitleColor(Color::black());
    submit->addAction(kTouchUpInside, [this](Control&) { ++submitted; });
    footer->addSubview(submit);
    table->setTableFooterView(footer);
    view()->addSubview(table);
  }
};

class ScrollClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mztest::ui::showInWindow(screen);
    mztest::ui::advance(1);
  }
  Color drawnAt(Point p) const {
    auto picture = mztest::ui::keyWindow()->renderImage(1);
    return picture->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::shared_ptr<ListOverABar> screen = std::make_shared<ListOverABar>();
};

// A list clips its rows at its foot, as the phone's does: the bar under it is drawn and read, the
// row cut down to a sliver above it is neither read nor touched, and it and the footer count among
// the rows out of view until the list is scrolled to them. A screen that turns the clip off keeps
// its choice: what lies past the foot is drawn over the bar and read as before.
TEST_F(ScrollClipTest, AListClipsItsRowsAndFooterAtItsFootUntilScrolledToThem) {
  struct Case {
    const char* name;
    bool clips;
  };
  for (const auto& c : {Case{"clipping, as a list does", true}, Case{"clipping turned off by the screen", false}}) {
    SCOPED_TRACE(c.name);
    if (!c.clips) screen->table->setClipsToBounds(false);
    screen->table->setContentOffset({0, 0});
    mztest::ui::advance(1);
    // The fourth row's foot lies over the bar, at y 264 to 304 of the window.
    const Color drawn = drawnAt({160, 290});
    EXPECT_EQ(drawn == kBarRed, c.clips) << drawn.red << " " << drawn.green << " " << drawn.blue;
    auto read = ScreenText::capture();
    EXPECT_NE(read.find("存草稿"), nullptr) << read.text();
    EXPECT_NE(read.find("行3"), nullptr) << read.text();
    EXPECT_EQ(read.find("行4") != nullptr, !c.clips) << read.text();
    EXPECT_EQ(read.find("提交") != nullptr, !c.clips) << read.text();
    if (c.clips) {
      // Rows 4 to 6 and the footer.
      EXPECT_NE(read.text().find("(4 more rows out of view)"), std::string::npos) << read.text();
      EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(read.warnings);
    }
  }
  // Scrolled to its end, the footer shows and its button acts.
  screen->table->setClipsToBounds(true);
  screen->table->setContentOffset({0, screen->table->contentSize().height - screen->table->bounds().height()});
  mztest::ui::advance(1);
  const auto read = ScreenText::capture(ScreenText::Checks::Compared);
  ASSERT_NE(read.find("提交"), nullptr) << read.text();
  // Rows 1 to 4 above.
  EXPECT_NE(read.text().find("(4 more rows out of view)"), std::string::npos) << read.text();
  EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(read.warnings) << "\n" << read.text();
  EXPECT_TRUE(mztest::ui::tapButton("提交"));
  EXPECT_EQ(screen->submitted, 1);
}

// No finger meets what a list cuts away: a touch on the footer's button past the list's foot is
// refused, naming the list, until the list is scrolled to it. The test driver scrolls it there
// first, as a person would, but no further than the list scrolls: a button laid past the end of
// its content stays out of reach.
TEST_F(ScrollClipTest, WhatAListCutsAwayIsTouchedOnlyOnceTheListIsScrolledToIt) {
  const auto refused = platform::screen::touchReaches(screen->submit, "提交");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("[提交] lies past the edge of the TableView that holds it"), std::string::npos)
      << refused.error().message;
  EXPECT_TRUE(mztest::ui::tap(*screen->submit));
  EXPECT_EQ(screen->submitted, 1);
  // Scrolled until the button shows whole, and no further.
  const auto& table = *screen->table;
  const Rect shown = screen->submit->convertRect(screen->submit->bounds(), screen->table.get());
  EXPECT_DOUBLE_EQ(shown.maxY(), table.bounds().maxY());

  auto past = std::make_shared<Button>(ButtonType::Custom, Rect(20, table.contentSize().height + 40, 280, 44));
  past->setTitle("看不到");
  int pastTapped = 0;
  past->addAction(kTouchUpInside, [&](Control&) { ++pastTapped; });
  screen->table->addSubview(past);
  screen->table->setContentOffset({0, 0});
  mztest::ui::advance(1);
  EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*past), "lies past the edge of the TableView");
  EXPECT_EQ(pastTapped, 0);
}

// A form in a list that scrolls up and down counts what its foot cuts away, and is the list
// `more` moves when the screen has no table; a pager's other pages, and a strip's pictures beside
// it, lie beside it and are no rows out of view: its own stroke turns to them.
TEST_F(ScrollClipTest, OnlyWhatAListCutsAwayAlongItsScrollingCountsOutOfView) {
  screen->table->removeFromSuperview();
  struct Case {
    const char* name;
    Size content;
    bool paging;
    Rect beyond;   // where the second part lies in the list's content
    bool counted;
  };
  const Case cases[] = {
      {"a form's foot below the list", {280, 400}, false, Rect(20, 300, 240, 44), true},
      {"a pager's second page", {560, 150}, true, Rect(300, 50, 240, 44), false},
      {"a strip's picture beside it", {560, 150}, false, Rect(300, 50, 240, 44), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = std::make_shared<ScrollView>(Rect(20, 100, 280, 150));
    list->setClipsToBounds(true);
    list->setContentSize(c.content);
    list->setPagingEnabled(c.paging);
    auto first = std::make_shared<Label>(Rect(20, 10, 200, 20));
    first->setText("第一部分");
    list->addSubview(first);
    auto second = std::make_shared<Button>(ButtonType::Custom, c.beyond);
    second->setTitle("第二部分");
    second->setTitleColor(Color::black());
    second->addAction(kTouchUpInside, [](Control&) {});
    list->addSubview(second);
    screen->view()->addSubview(list);
    mztest::ui::advance(1);
    const auto read = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_NE(read.text().find("第一部分"), std::string::npos) << read.text();
    EXPECT_EQ(read.find("第二部分"), nullptr) << read.text();
    EXPECT_EQ(read.text().find("(1 more rows out of view)") != std::string::npos, c.counted) << read.text();
    EXPECT_EQ(read.list.lock() == list, c.counted) << read.text();
    EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(read.warnings) << "\n" << read.text();
    list->removeFromSuperview();
  }
}

// Tall rows, each a day with a button at its top.
class DayRows : public TableViewDataSource {
 public:
  long numberOfRows(TableView&, long) override { return 3; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("day", ip);
    if (!cell->contentView()->viewWithTag(1)) {
      auto day = std::make_shared<Label>(Rect(50, 60, 150, 20));
      day->setTag(1);
      cell->contentView()->addSubview(day);
      auto details = std::make_shared<Button>(ButtonType::Custom, Rect(235, 6, 70, 28));
      details->setTitle("查看详情");
      details->setTitleColor(Color::black());
      details->addAction(kTouchUpInside, [](Control&) {});
      cell->contentView()->addSubview(details);
    }
    std::static_pointer_cast<Label>(cell->contentView()->viewWithTag(1))->setText("5月" + std::to_string(ip.row + 1) + "日");
    return cell;
  }
};

// A row whose top a list shows at its foot is read as a whole or not at all, and the check of the
// picture judges the controls in it by the same rule: a row cut to less than a fingertip, none of
// its words in view (the button's words lie just past the cut), is out of view with the button at
// its top, half of which shows, and counts among the rows out of view; a row showing more is read
// with its button.
TEST_F(ScrollClipTest, ARowCutAtTheListsFootIsReadAndJudgedAsAWhole) {
  screen->table->removeFromSuperview();
  struct Case {
    double shown;  // of the second row, above the list's foot
    bool read;
  };
  for (const auto& c : {Case{20, false}, Case{40, true}}) {
    SCOPED_TRACE(c.shown);
    auto days = std::make_shared<DayRows>();
    auto table = std::make_shared<TableView>(Rect(0, 64, 320, 114 + c.shown));
    table->registerCell("day", CellStyle::Default);
    table->setRowHeight(114);
    table->setDataSource(days);
    screen->view()->addSubview(table);
    table->layoutIfNeeded();
    mztest::ui::advance(1);
    const auto read = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_NE(read.text().find("5月1日"), std::string::npos) << read.text();
    EXPECT_EQ(read.text().find("5月2日"), std::string::npos) << read.text();
    // The first row's button and, where the second row is read, its own.
    long numbered = 0;
    for (const auto& e : read.elements) numbered += e.label.find("查看详情") != std::string::npos;
    EXPECT_EQ(numbered, c.read ? 2 : 1) << read.text();
    EXPECT_NE(read.text().find(c.read ? "(1 more rows out of view)" : "(2 more rows out of view)"), std::string::npos) << read.text();
    EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(read.warnings) << "\n" << read.text();
    table->removeFromSuperview();
  }
}

// Ten rows of 60 points, each a name at its top and a price at its foot.
class PricedRows : public TableViewDataSource {
 public:
  long numberOfRows(TableView&, long) override { return 10; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("priced", ip);
    if (!cell->contentView()->viewWithTag(1)) {
      for (int tag : {1, 2}) {
        auto label = std::make_shared<Label>(Rect(15, tag == 1 ? 8 : 34, 200, 20));
        label->setTag(tag);
        cell->contentView()->addSubview(label);
      }
    }
    const auto n = std::to_string(ip.row + 1);
    std::static_pointer_cast<Label>(cell->contentView()->viewWithTag(1))->setText("商品" + n);
    std::static_pointer_cast<Label>(cell->contentView()->viewWithTag(2))->setText("¥" + n + ".00");
    return cell;
  }
};

// A row a list's foot cuts through reads by what shows of it (its name, not its price below the
// cut) in the print with its checks and in the one without them alike: the two must never read
// otherwise, whether the list ends above a bar of the screen's own or at the window's foot.
TEST_F(ScrollClipTest, ARowCutAtTheListsFootReadsAlikeWithAndWithoutChecks) {
  screen->table->removeFromSuperview();
  struct Case {
    const char* name;
    Rect frame;
    int cut;           // the row the foot cuts, from 1
    const char* more;  // the rows below it
    bool bar;          // the screen's bar of buttons shows (a list laid over it would cover it)
  };
  const Case cases[] = {
      {"above a bar of buttons", Rect(0, 64, 320, 150), 3, "(7 more rows out of view)", true},
      {"at the window's foot", Rect(0, 64, 320, Screen::main().bounds().height() - 64), 9, "(1 more rows out of view)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen->bar->setHidden(!c.bar);
    auto rows = std::make_shared<PricedRows>();
    auto table = std::make_shared<TableView>(c.frame);
    table->registerCell("priced", CellStyle::Default);
    table->setRowHeight(60);
    table->setDataSource(rows);
    screen->view()->addSubview(table);
    table->layoutIfNeeded();
    mztest::ui::advance(1);
    const auto plain = ScreenText::capture(ScreenText::Checks::Off).text();
    const auto checked = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(checked.text(), plain);
    EXPECT_TRUE(checked.warnings.empty()) << ::testing::PrintToString(checked.warnings) << "\n" << checked.text();
    const auto n = std::to_string(c.cut);
    EXPECT_NE(plain.find("商品" + n), std::string::npos) << plain;
    EXPECT_EQ(plain.find("¥" + n + ".00"), std::string::npos) << plain;
    EXPECT_NE(plain.find(c.more), std::string::npos) << plain;
    table->removeFromSuperview();
  }
}

}  // namespace
