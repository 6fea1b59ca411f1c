/*
 * Lays out action sheets and compares row heights, panel height and row contents, then drives row
 * taps through a window. Sheets that are merely measured need no window, while the tap test puts
 * each sheet into one and moves the test clock by hand. A plain list reports a tap at once. With
 * selection allowed, the tap first marks the row and blocks touches, and the report follows after
 * the choice delay.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/PLActionSheet.h"

using namespace platform;

namespace {

using Subs = std::vector<std::optional<std::string>>;

// The cancel setting is made before the layout pass because it adds 44 points to the panel and
// gives the button its frame.
std::shared_ptr<PLActionSheet> laidOut(const std::string& title, const std::vector<std::string>& items, const Subs& subs,
                                       bool cancel = false, std::vector<std::shared_ptr<Image>> images = {}) {
  auto sheet = PLActionSheet::initWithTitle(title, items, subs, images);
  sheet->setShowCancelButton(cancel);
  sheet->setNeedsLayout();
  sheet->layoutIfNeeded();
  return sheet;
}

// The rows under test all sit in section 0, so a row number is enough to find a cell.
std::shared_ptr<TableViewCell> cell(PLActionSheet& sheet, long row) { return sheet.tableView()->cellForRow({0, row}); }

}  // namespace

TEST(PLActionSheetTest, RowHeightsAndPanelHeightFollowSubtitlesTitleAndCancel) {
  struct Case {
    const char* name;
    std::string title;
    Subs subs;
    bool cancel;
    double rowHeight;
    double panelHeight;
  };
  // The height is the title's 40 if there is one, three rows, 10 more points, and 44 for the
  // cancel button. The last case gives 40 + 132 + 10 + 44 = 226, which puts the cancel button at y
  // = 182.
  const std::vector<Case> cases = {
      {"no subtitles, no title", "", {}, false, 44, 3 * 44 + 10},
      {"one subtitle makes every row taller", "", {std::nullopt, "说明"}, false, 55, 3 * 55 + 10},
      {"title and cancel", "排序", {}, true, 44, 40 + 3 * 44 + 10 + 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sheet = laidOut(c.title, {"默认", "价格", "销量"}, c.subs, c.cancel);
    // Row 2 has no subtitle in any case, so its height of 55 in the second case shows that a
    // subtitle elsewhere in the list counts for it too.
    EXPECT_DOUBLE_EQ(sheet->tableView()->rectForRow({0, 2}).height(), c.rowHeight);
    EXPECT_DOUBLE_EQ(sheet->bounds().height(), c.panelHeight);
    EXPECT_FALSE(sheet->tableView()->isScrollEnabled());
    EXPECT_EQ(sheet->cancelButton()->frame(), c.cancel ? Rect(0, c.panelHeight - 44, 320, 44) : Rect());
  }
}

TEST(PLActionSheetTest, ALongListScrollsInsideTheHeightLimit) {
  // Twelve rows of 44 need 528 points, more than 0.6 x 568 = 340.8, so the table is cut to the
  // limit and must scroll.
  std::vector<std::string> items(12, "行");
  auto sheet = laidOut("", items, {});
  EXPECT_TRUE(sheet->tableView()->isScrollEnabled());
  EXPECT_DOUBLE_EQ(sheet->tableView()->frame().height(), 0.6 * 568);
  EXPECT_DOUBLE_EQ(sheet->bounds().height(), 0.6 * 568 + 10);
}

TEST(PLActionSheetTest, RowsShowTheirSubtitleImageAccessoryAndSeparator) {
  auto picture = Image::withColor(Color::redColor(), {100, 100});
  // Both lists are shorter than the three items. Row 1 has an explicitly absent subtitle, row 2
  // lies past the end of the subtitles, and rows 1 and 2 have no picture.
  auto sheet = PLActionSheet::initWithTitle("", {"默认", "价格", "销量"}, {"说明", std::nullopt}, {picture});
  sheet->setSelectedItemIndex(1);
  sheet->setAccessoryType(CellAccessory::DisclosureIndicator);
  sheet->setNeedsLayout();
  sheet->layoutIfNeeded();
  EXPECT_EQ(cell(*sheet, 0)->detailTextLabel()->text(), "说明");
  EXPECT_EQ(cell(*sheet, 1)->detailTextLabel()->text(), "") << "an absent subtitle shows none";
  EXPECT_EQ(cell(*sheet, 2)->detailTextLabel()->text(), "");
  EXPECT_EQ(cell(*sheet, 0)->accessoryType(), CellAccessory::DisclosureIndicator);
  // The selected row shows the checkmark in place of the accessory chosen for the sheet.
  EXPECT_EQ(cell(*sheet, 1)->accessoryType(), CellAccessory::Checkmark);
  // The picture is redrawn into a square of 0.8 x the row height at the screen's scale.
  auto image = cell(*sheet, 0)->imageView()->image();
  ASSERT_TRUE(image);
  // One subtitle makes the rows 55 high, and 0.8 x 55 = 44, so the 100-point picture shrinks.
  EXPECT_EQ(image->size(), (Size{44, 44}));
  EXPECT_EQ(image->scale(), Screen::main().scale());
  EXPECT_FALSE(cell(*sheet, 1)->imageView()->image());

  for (long row : {0, 1}) {
    auto line = cell(*sheet, row)->viewWithTag(PLActionSheet::kSeparatorTag);
    ASSERT_TRUE(line) << row;
    EXPECT_FALSE(line->isHidden());
    // The separator takes the last point of the 55-point row, hence y = 54.
    EXPECT_EQ(line->frame(), Rect(0, 54, 320, 1));
  }
  auto last = cell(*sheet, 2)->viewWithTag(PLActionSheet::kSeparatorTag);
  // A cell may lack the separator view or keep it hidden; both count as no separator.
  EXPECT_TRUE(!last || last->isHidden()) << "the last row has no separator";
}

TEST(PLActionSheetTest, ChoicesWithAndWithoutSelection) {
  mztest::ui::showInWindow(std::make_shared<ViewController>());
  for (bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "single choice" : "plain list");
    auto sheet = PLActionSheet::initWithTitle("", {"默认", "价格", "销量"}, {}, {});
    sheet->setAllowsSelection(selection);
    std::vector<long> reported;
    sheet->setActionBlock([&](long i) { reported.push_back(i); });
    mztest::ui::keyWindow()->addSubview(sheet);
    sheet->setNeedsLayout();
    sheet->layoutIfNeeded();

    // Nothing moves the clock for the plain list between this tap and the comparison with {2}, so
    // its report has to come within the tap.
    EXPECT_TRUE(mztest::ui::selectRow(*sheet->tableView(), {0, 2}));
    if (selection) {
      EXPECT_TRUE(reported.empty());
      EXPECT_EQ(cell(*sheet, 2)->accessoryType(), CellAccessory::Checkmark);
      // The next tap is expected to fail: the macro passes when the helper records exactly one
      // nonfatal failure containing the given text.
      EXPECT_FALSE(sheet->isUserInteractionEnabled());
      // No touch reaches it while the choice is on its way.
      EXPECT_NONFATAL_FAILURE(mztest::ui::selectRow(*sheet->tableView(), {0, 0}), "taking no touches");
      mztest::ui::advance(PLActionSheet::kChoiceDelay);
      EXPECT_TRUE(sheet->isUserInteractionEnabled());
      // Still 2, so the refused tap on row 0 did not replace the pending choice.
      EXPECT_EQ(sheet->selectedItemIndex(), 2);
    }
    EXPECT_EQ(reported, std::vector<long>{2});
    // Choosing the chosen row again reports it again.
    EXPECT_TRUE(mztest::ui::selectRow(*sheet->tableView(), {0, 2}));
    // Needed for the single choice, whose second report is delayed as well; the plain list has
    // already reported.
    mztest::ui::advance(PLActionSheet::kChoiceDelay);
    EXPECT_EQ(reported, (std::vector<long>{2, 2}));
    // Takes the sheet out so that the next round starts with its own sheet alone in the window.
    sheet->removeFromSuperview();
  }
}
