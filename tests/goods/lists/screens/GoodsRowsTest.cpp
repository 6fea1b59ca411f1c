/*
 * These tests cover the two goods row cells: the product cell, filled from an item model, and the
 * good cell, filled from the same model plus a tick flag. Each test fills a cell and reads its
 * labels, colours, pictures and frames back. Many refill or switch the same cell several times,
 * because a row must drop what its former content or mode left behind. Both cells share the
 * edit-mode check mark, so one template runs the same checks on each.
 */
#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "goods/lists/screens/MZGoodCell.h"
#include "goods/lists/screens/MZProductCell.h"
#include "platform/ui/Screen.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZColorManager.h"

namespace {

using GoodsRows = goodstest::GoodsScreenTest;
namespace ui = mztest::ui;

// The base item is unlocked, in stock and not a distribution item; tests change only the fields
// they are about.
MZProductModel item(std::int32_t id, std::string title = "mug") {
  MZProductModel p;
  p.num_iid = id;
  p.title = std::move(title);
  p.price = "12.50";
  p.num = 3;
  p.sold_num = 57;
  p.pic_thumb_url = "http://127.0.0.1:9/p.jpg";
  return p;
}

// A missing picture gives an empty name, so a comparison with an expected picture fails as an
// ordinary mismatch instead of dereferencing null.
std::string pictureName(const std::shared_ptr<platform::Image>& image) { return image ? image->name() : ""; }

TEST_F(GoodsRows, ProductRowShowsTheItemAndItsMarks) {
  MZProductCell cell;
  auto p = item(1);
  cell.setViewsByProduct(p);
  EXPECT_EQ(cell.titleLB()->text(), "mug");
  // This row writes a full-width sign directly before the price; the other row uses a different
  // sign followed by a space.
  EXPECT_EQ(cell.priceLB()->text(), "￥12.50");
  EXPECT_EQ(cell.soldQuantityLabel()->text(), "销量: 57");
  EXPECT_EQ(cell.quantityLB()->text(), "库存: 3");
  EXPECT_EQ(cell.iconIV()->imageURL(), p.pic_thumb_url);
  EXPECT_FALSE(cell.actionBT()->isHidden());
  EXPECT_TRUE(cell.lockedImageView()->isHidden());
  // The bundle picture goes by its name without the extension.
  EXPECT_EQ(pictureName(cell.actionBT()->currentImage()), "product_more");
  EXPECT_EQ(cell.priceLB()->textColor(), MZColorManager::getColorFromColorString("#FF5050"));

  // The same cell is refilled with a locked, sold-out distribution item without a picture. The
  // distribution text takes the place of the sales count, and the empty address must clear the
  // former one.
  p.is_lock = true;
  p.num = 0;
  p.item_type = MZProductModel::kDistributionItemType;
  p.pic_thumb_url.clear();
  cell.setViewsByProduct(p);
  EXPECT_FALSE(cell.lockedImageView()->isHidden());
  EXPECT_DOUBLE_EQ(cell.lockedImageView()->alpha(), 0.85);
  EXPECT_EQ(pictureName(cell.lockedImageView()->image()), MZProductCell::kLockPicture);
  EXPECT_EQ(pictureName(cell.actionBT()->currentImage()), MZProductCell::kLockedActionPicture);
  const auto grey = MZColorManager::getColorFromColorString("#9F9F9F");
  EXPECT_EQ(cell.titleLB()->textColor(), grey);
  EXPECT_EQ(cell.priceLB()->textColor(), grey);
  EXPECT_EQ(cell.soldQuantityLabel()->text(), "分销商品");
  EXPECT_EQ(cell.quantityLB()->text(), "库存: 0");
  EXPECT_TRUE(cell.iconIV()->imageURL().empty());

  // Only the lock is lifted; the stock is still 0 and the type still distribution. The price
  // turning red again shows that the grey comes from the lock alone.
  p.is_lock = false;
  cell.setViewsByProduct(p);
  EXPECT_TRUE(cell.lockedImageView()->isHidden());
  EXPECT_EQ(cell.priceLB()->textColor(), MZColorManager::getColorFromColorString("#FF5050"));
}

TEST_F(GoodsRows, ProductRowTitleHeightFollowsTheScreenWidth) {
  // The 15-point title font: a CJK character is 15 points wide; the 320-point screen leaves 200,
  // the 375-point one 255, which 17 characters fill exactly and still fit.
  struct Case {
    double screenWidth;
    int characters;
    double height;
  };
  // At 320 points 13 characters take 195 of the 200 and stay on one line of 20, while 14 take 210
  // and wrap to 40. At 375 points 17 take exactly 255 and 18 take 270, so the pair catches a
  // comparison that is off by one at the edge.
  for (const auto& c : std::vector<Case>{{320, 13, 20}, {320, 14, 40}, {375, 17, 20}, {375, 18, 40}}) {
    SCOPED_TRACE(c.characters);
    // The width has to be set before the cell is made and filled, since the title height is worked
    // out from it.
    platform::Screen::main().setSize({c.screenWidth, 568});
    std::string title;
    for (int i = 0; i < c.characters; ++i) title += "杯";
    MZProductCell cell;
    cell.setViewsByProduct(item(1, title));
    EXPECT_EQ(cell.titleLabelHeight(), c.height);
  }
}

TEST_F(GoodsRows, ActionButtonFollowsRightsAndRunsTheRowAction) {
  auto cell = std::make_shared<MZProductCell>();
  std::vector<std::int32_t> tapped;
  // The action receives the model the row was last filled with, so the recorded id shows which
  // item the tap was for.
  cell->setMoreAction([&](const MZProductModel& p, platform::Button&) { tapped.push_back(p.num_iid); });
  cell->setViewsByProduct(item(9));
  cell->layoutIfNeeded();  // as its table lays a row out before it is drawn
  EXPECT_TRUE(ui::tap(*cell->actionBT()));
  EXPECT_EQ(tapped, std::vector<std::int32_t>{9});

  mztest::storeLevel(2);  // customer service
  // The row is filled again after the level changes, as the button's visibility is settled while
  // filling.
  cell->setViewsByProduct(item(9));
  EXPECT_TRUE(cell->actionBT()->isHidden());
  // Passing false as the second argument keeps the button visible at the very level that hid it
  // above.
  cell->setViewsByProduct(item(9), false);
  EXPECT_FALSE(cell->actionBT()->isHidden());
}

// Both rows share the edit-mode check mark.
template <class Cell>
void checkMarkSlidesAndForgetsTicks() {
  Cell cell;
  // The mark is created on first entry into edit mode, so a row that was never edited has none.
  EXPECT_EQ(cell.checkImageView(), nullptr);
  cell.setEditing(true, true);
  ASSERT_NE(cell.checkImageView(), nullptr);
  auto mark = cell.checkImageView();
  // Read right after an animated call, with no time advanced: the position and opacity already
  // hold their final values.
  EXPECT_DOUBLE_EQ(mark->center().x, MZEditCheckMark::kCentreX);
  EXPECT_DOUBLE_EQ(mark->center().y, 55);
  EXPECT_DOUBLE_EQ(mark->alpha(), 1);
  EXPECT_EQ(pictureName(mark->shownImage()), MZEditCheckMark::kUnselected);

  cell.setChecked(true);
  EXPECT_EQ(pictureName(mark->shownImage()), MZEditCheckMark::kSelected);
  cell.setEditing(true, false);  // no change: stays ticked
  EXPECT_TRUE(cell.checked());

  cell.setEditing(false, false);
  EXPECT_FALSE(cell.checked());
  // A centre at minus half the width puts the mark's right edge at 0, just outside the row's left
  // side.
  EXPECT_DOUBLE_EQ(mark->center().x, -mark->frame().width() / 2);
  EXPECT_DOUBLE_EQ(mark->alpha(), 0);

  cell.setEditing(true, false);
  EXPECT_EQ(cell.checkImageView(), mark);  // made once
  // The tick set earlier must not return with the mark: leaving edit mode forgets it for good.
  EXPECT_FALSE(cell.checked());
  EXPECT_EQ(pictureName(mark->shownImage()), MZEditCheckMark::kUnselected);
}

TEST_F(GoodsRows, EditCheckMarkOfBothRows) {
  checkMarkSlidesAndForgetsTicks<MZProductCell>();
  checkMarkSlidesAndForgetsTicks<MZGoodCell>();
}

TEST_F(GoodsRows, ProductRowInEditModeShowsTheItemsTick) {
  MZProductCell cell;
  auto p = item(1);
  p.checked = true;
  cell.setViewsByProduct(p);
  EXPECT_FALSE(cell.checked());  // outside edit mode rows are unticked
  cell.setEditing(true, false);
  // Filling again in edit mode is what carries the model's tick into the row; the first fill,
  // outside that mode, left it unticked.
  cell.setViewsByProduct(p);
  EXPECT_TRUE(cell.checked());
  EXPECT_EQ(pictureName(cell.checkImageView()->shownImage()), MZEditCheckMark::kSelected);
}

TEST_F(GoodsRows, GoodRowFilledFromAnItem) {
  struct Case {
    std::int32_t stock;
    std::int32_t itemType;
    bool outOfStock;
    const char* sales;
  };
  // Zero stock shows the out-of-stock label, and item type 10 swaps the sales count for the
  // distribution text, whatever the sold number.
  for (const auto& c : std::vector<Case>{{0, 0, true, "销量: 57"}, {3, 0, false, "销量: 57"}, {3, 10, false, "分销商品"}}) {
    SCOPED_TRACE(c.stock);
    MZGoodCell cell;
    auto p = item(4);
    p.num = c.stock;
    p.item_type = c.itemType;
    cell.fill(p, true);
    EXPECT_EQ(cell.goodTitleLbl()->text(), "mug");
    EXPECT_EQ(cell.goodPriceLbl()->text(), "¥ 12.50");
    EXPECT_EQ(cell.goodInStockLbl()->text(), "库存: " + std::to_string(c.stock));
    EXPECT_EQ(cell.goodsOutOfStockLbl()->isHidden(), !c.outOfStock);
    EXPECT_EQ(cell.goodSalesLbl()->text(), c.sales);
    // Unlike the product row, this one takes its tick from the second argument of the fill and
    // keeps it without being in edit mode.
    EXPECT_TRUE(cell.checked());
  }
}

// In edit mode the row's content moves aside for the check mark: the tick is drawn beside the
// picture, not under it, and the texts still end inside the row; out of edit mode it comes back.
TEST_F(GoodsRows, GoodRowInEditModeLaysItsContentBesideTheMark) {
  // Both ways of switching must end in the same layout, so each is checked after the animations
  // have settled.
  for (const bool animated : {false, true}) {
    SCOPED_TRACE(animated);
    auto cell = std::make_shared<MZGoodCell>();
    cell->fill(item(4), true);
    cell->setEditing(true, animated);
    mztest::settle();
    const auto mark = cell->checkImageView()->frame();
    // The content view itself moves, so a frame relative to it would not show the shift.
    // Converting to the cell's coordinates makes the picture comparable with the mark.
    const auto picture = cell->iconImageView()->convertRect(cell->iconImageView()->bounds(), cell.get());
    EXPECT_LE(mark.maxX(), picture.minX()) << "the tick lies beside the picture";
    for (const auto& text : {cell->goodTitleLbl(), cell->goodPriceLbl(), cell->goodSalesLbl()}) {
      EXPECT_LE(text->convertRect(text->bounds(), cell.get()).maxX(), cell->bounds().width()) << text->text();
    }
    cell->setEditing(false, animated);
    mztest::settle();
    EXPECT_EQ(cell->contentView()->frame().x(), 0);
    // Back at its normal place the picture starts 15 points from the row's left edge, so no part
    // of the shift remains.
    EXPECT_EQ(cell->iconImageView()->convertRect(cell->iconImageView()->bounds(), cell.get()).minX(), 15);
  }
}

TEST_F(GoodsRows, GoodRowKeepsItsOutOfStockShadeThroughSelection) {
  MZGoodCell cell;
  const auto shade = MZColorManager::getColorFromColorString("#666666").withAlpha(0.5);
  // The colour is cleared by hand before each state change, so the shade found afterwards can only
  // have been put back by the cell's own selection or highlight code.
  cell.goodsOutOfStockLbl()->setBackgroundColor(std::nullopt);  // what the platform does
  cell.setSelected(true);
  EXPECT_EQ(cell.goodsOutOfStockLbl()->backgroundColor(), shade);
  EXPECT_TRUE(cell.checkBtn()->isSelected());
  cell.goodsOutOfStockLbl()->setBackgroundColor(std::nullopt);
  cell.setHighlighted(true);
  EXPECT_EQ(cell.goodsOutOfStockLbl()->backgroundColor(), shade);
}

}  // namespace
