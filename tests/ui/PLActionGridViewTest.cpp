/*
 * Builds grids from a title, button titles and icons, lays them out without a window and compares
 * the frames with worked numbers. The small helpers at the top make matching titles and icons and
 * run one layout pass, so the tests can read geometry straight away. Taps on the items and the
 * cancel button go through the action block, which hands over the tag of the tapped button. The
 * expected numbers hold for a 320 x 568 screen, on which both the column widths and the scroll
 * limit depend.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Screen.h"
#include "ui/PLActionGridView.h"

using namespace platform;

namespace {

std::vector<std::string> titles(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("项" + std::to_string(i));
  return out;
}

std::vector<std::shared_ptr<Image>> icons(int n) {
  // The image is made once and copied as a shared pointer, so all n entries point to the same
  // icon.
  return std::vector<std::shared_ptr<Image>>(n, Image::withColor(Color::black(), {44, 44}));
}

std::shared_ptr<PLActionGridView> laidOut(const std::string& title, int n, bool big) {
  auto grid = PLActionGridView::initWithTitle(title, titles(n), icons(n));
  // The style decides the number of columns, so it is set before the layout pass that places the
  // items.
  grid->setUseBigGridStyle(big);
  grid->setNeedsLayout();
  grid->layoutIfNeeded();
  return grid;
}

}  // namespace

TEST(PLActionGridViewTest, OnlyAsManyButtonsAsBothListsHaveTaggedInOrder) {
  auto grid = PLActionGridView::initWithTitle("", titles(5), icons(3));
  ASSERT_EQ(grid->items().size(), 3u);
  EXPECT_EQ(grid->itemTitles().size(), 3u);
  // The tag is the index later reported: tapping items()[2] gives 2, and the cancel button gives
  // -1.
  for (long i = 0; i < 3; ++i) {
    EXPECT_EQ(grid->items()[static_cast<std::size_t>(i)]->tag(), i);
    EXPECT_EQ(grid->items()[static_cast<std::size_t>(i)]->currentTitle(), "项" + std::to_string(i));
  }
  std::vector<long> reported;
  grid->setActionBlock([&](long i) { reported.push_back(i); });
  grid->items()[2]->tap();
  grid->cancelButton()->tap();
  EXPECT_EQ(reported, (std::vector<long>{2, -1}));
}

TEST(PLActionGridViewTest, RowsScrollAreaCancelButtonAndPanelHeight) {
  // A 320 x 568 screen: the scrolling part is limited to 0.6 x 568 = 340.8 points.
  ASSERT_EQ(Screen::main().bounds().size, (Size{320, 568}));
  struct Case {
    const char* name;
    std::string title;
    int items;
    bool big;
    long rows;
    double visibleHeight;
    double cancelY;
  };
  // Panel height adds up from the top: 30 for a title if there is one, the visible rows at 88
  // each, a gap of 20, then the 55 of the cancel button. Eight items need three rows in the big
  // style, 3 x 88 = 264, but two in four columns. Twenty items need 440, so the visible part stops
  // at 340.8.
  const std::vector<Case> cases = {
      {"8 in the big style", "", 8, true, 3, 264, 284},
      {"8 in four columns under a title", "分享到", 8, false, 2, 176, 30 + 176 + 20},
      {"no items still one row", "", 0, false, 1, 88, 108},
      {"20 items scroll", "", 20, false, 5, 340.8, 360.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto grid = laidOut(c.title, c.items, c.big);
    EXPECT_EQ(grid->rowCount(), c.rows);
    auto scroll = grid->contentScrollView();
    // The content keeps its full height even when the visible part is cut: 5 x 88 = 440 for twenty
    // items.
    EXPECT_EQ(scroll->contentSize(), (Size{320, 88.0 * c.rows}));
    EXPECT_DOUBLE_EQ(scroll->frame().height(), c.visibleHeight);
    EXPECT_EQ(grid->titleLabel()->frame(), c.title.empty() ? Rect() : Rect(0, 10, 320, 20));
    EXPECT_DOUBLE_EQ(scroll->frame().y(), c.title.empty() ? 0 : 30);
    EXPECT_DOUBLE_EQ(grid->cancelButton()->frame().y(), c.cancelY);
    EXPECT_DOUBLE_EQ(grid->cancelButton()->frame().height(), 55);
    EXPECT_DOUBLE_EQ(grid->bounds().height(), c.cancelY + 55);

    // A later pass sees the panel already shrunk and must not shrink the grid with it.
    grid->setNeedsLayout();
    // With twenty items the panel is now 415.8 high; a limit taken from that would be 249.48
    // instead of 340.8.
    grid->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(scroll->frame().height(), c.visibleHeight);
    EXPECT_DOUBLE_EQ(grid->bounds().height(), c.cancelY + 55);
  }
}

TEST(PLActionGridViewTest, ItemFramesAndTheirInnerLayout) {
  // Index 5 in four columns is the second item of the second row, so x is 10 + 75 and y is 88.
  auto four = laidOut("", 6, false);
  // (320 - 2 x 10) / 4 = 75 wide.
  EXPECT_EQ(four->items()[5]->frame(), Rect(10 + 75, 88, 75, 88));
  auto item = four->items()[0];
  // The 44-point icon is centred in the 75-point item: (75 - 44) / 2 = 15.5.
  EXPECT_EQ(item->imageView()->frame(), Rect(15.5, 20, 44, 44));
  const Rect title = item->titleLabel()->frame();
  // The title takes 90% of the item width, 67.5 of 75, which leaves 3.75 on either side.
  EXPECT_FLOAT_EQ(title.x(), 3.75f);
  EXPECT_FLOAT_EQ(title.y(), 74);
  EXPECT_FLOAT_EQ(title.width(), 67.5f);
  EXPECT_EQ(item->titleColorForState(kStateHighlighted), Color::rgb255(179, 179, 179).withAlpha(0.5));

  auto three = laidOut("", 4, true);
  // Three columns with margins of 12 are about 98.67 wide, so the expected frames reuse the
  // expression instead of a rounded number.
  const double w = (320 - 24) / 3.0;
  EXPECT_EQ(three->items()[3]->frame(), Rect(12, 88, w, 88));
  EXPECT_EQ(three->items()[2]->frame(), Rect(12 + 2 * w, 0, w, 88));
}

TEST(PLActionGridViewTest, TheCancelHairlineSpansTheCancelButton) {
  auto grid = laidOut("分享", 4, false);
  auto button = grid->cancelButton();
  ASSERT_EQ(button->frame().width(), 320);
  std::shared_ptr<View> line;
  // The line is recognised by its height of 0.5. Should several subviews match, the last one is
  // kept.
  for (const auto& s : button->subviews()) {
    if (s->frame().height() == 0.5) line = s;
  }
  ASSERT_TRUE(line);
  EXPECT_EQ(line->frame(), Rect(0, 0, 320, 0.5));
}
