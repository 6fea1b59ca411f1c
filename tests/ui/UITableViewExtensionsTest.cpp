/*
 * Checks two additions to tables: a grey filler above the first row, and cells whose left edge and
 * separator position can be chosen. The filler is tested by its place among the subviews and by
 * pixels of a rendered, pulled-down table. The cell tests set a value, read the layout or margins
 * back and compare them with the standard ones, which apply while no value is set.
 */
#include <gtest/gtest.h>

#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/UITableView+Background.h"
#include "ui/UITableViewCell+LeftInsetAddition.h"

using namespace platform;

namespace {

// The cell is white so that its pixels differ from the grey filler in the rendered image.
struct OneRow : TableViewDataSource {
  long numberOfRows(TableView&, long) override { return 1; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("c", ip);
    cell->setBackgroundColor(Color::whiteColor());
    return cell;
  }
};

}  // namespace

TEST(UITableViewBackgroundTest, OneGreyFillerShowsAboveTheFirstRow) {
  auto screen = std::make_shared<ViewController>();
  mztest::ui::showInWindow(screen);
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 400));
  auto rows = std::make_shared<OneRow>();
  table->registerCell("c", CellStyle::Default);
  table->setDataSource(rows);
  screen->view()->addSubview(table);
  // Another subview is there first, so finding the filler at the front of the list shows that it
  // was put behind the rest.
  table->addSubview(std::make_shared<View>());
  addTableTopView(*table);
  addTableTopView(*table);

  const auto fillers = findViews<View>(table);
  EXPECT_EQ(std::count_if(fillers.begin(), fillers.end(), [](const auto& v) { return v->tag() == kTableTopViewTag; }),
            1);
  auto filler = table->subviews().front();
  EXPECT_EQ(filler->tag(), kTableTopViewTag);
  // Its lower edge is at -548 + 548 = 0, where the first row begins.
  EXPECT_EQ(filler->frame(), Rect(0, -548, 320, 548));

  table->reloadData();
  table->setContentOffset({0, -60});  // pulled down
  const auto image = table->renderImage(1);
  // At offset -60, image row 10 shows content at y = -50, inside the filler, and image row 80
  // shows y = 20, inside the first row.
  EXPECT_EQ(image->pixel(100, 10), Color::rgb255(243, 244, 245));
  EXPECT_EQ(image->pixel(100, 80), Color::whiteColor());
}

TEST(UITableViewCellLeftInsetAdditionTest, ImageAndTitleMoveToTheChosenLeftEdge) {
  installLeftInsetAddition();
  struct Case {
    const char* name;
    // Without a value the standard layout stays.
    std::optional<float> left;
    double imageWidth;  // 0: no image
    double imageX;
    double titleX;
  };
  // Standard layout: image at 15, title at 15 + image + 15 (or 15 without an image).
  const std::vector<Case> cases{
      {"not set", std::nullopt, 20, 15, 50}, {"at the image's place", 15, 20, 15, 50},
      {"image moved right", 20, 20, 20, 55}, {"image moved left", 10, 20, 10, 45},
      {"no image", 20, 0, 15, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "c");
    cell->setFrame(Rect(0, 0, 320, 44));
    cell->textLabel()->setText("店铺");
    if (c.imageWidth > 0) cell->imageView()->setImage(Image::withColor(Color::black(), {c.imageWidth, 20}));
    // Set before the layout pass below, whose resulting frames are what the test reads.
    setSpace2Left(*cell, c.left);
    EXPECT_EQ(space2Left(*cell), c.left);
    cell->layoutIfNeeded();
    if (c.imageWidth > 0) {
      EXPECT_EQ(cell->imageView()->frame().minX(), c.imageX);
    }
    EXPECT_EQ(cell->textLabel()->frame().minX(), c.titleX);
  }
}

TEST(UITableViewCellLeftInsetAdditionTest, TheKeptSeparatorPositionIsTheLeftMargin) {
  installLeftInsetAddition();
  TableViewCell cell;
  cell.setLayoutMargins({8, 8, 8, 8});
  EXPECT_EQ(cell.layoutMargins(), (EdgeInsets{8, 8, 8, 8}));
  // Zero is a real position and differs from no value. A set position replaces all four margins,
  // with the other three at 0; clearing it brings the cell's own 8s back.
  setSparatorX(cell, 0);
  EXPECT_EQ(cell.layoutMargins(), (EdgeInsets{0, 0, 0, 0}));
  setSparatorX(cell, 15.5f);
  EXPECT_EQ(cell.layoutMargins(), (EdgeInsets{0, 15.5, 0, 0}));
  setSparatorX(cell, std::nullopt);
  EXPECT_EQ(cell.layoutMargins(), (EdgeInsets{8, 8, 8, 8}));
}
