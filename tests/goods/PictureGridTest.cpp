/*
 * Drives a goods picture grid shown in a window and checks its height, its cells, the order of its
 * pictures and what it reports to its delegate. The fixture gives every test a new grid 340 wide
 * and a delegate that records calls as strings, so one comparison covers kind, row and order.
 * Drags made with press() feed gesture states straight into the flow layout: Began, Changed, then
 * Ended or Cancelled, after which the clock is advanced past the closing animation. Pictures are
 * compared by pointer, not by look.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "goods/MZMoveNewGoodsImagesView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;
using platform::IndexPath;
using State = platform::GestureRecognizer::State;

std::shared_ptr<platform::Image> picture(int shade) {
  return std::make_shared<platform::Image>(4, 4, 1, platform::Color::rgb255(shade, 0, 0));
}

// Shades rise by 10, so the 17 pictures of the largest case reach 160 and stay within a colour
// channel's 255; n of 0 gives an empty list.
std::vector<std::shared_ptr<platform::Image>> pictures(int n) {
  std::vector<std::shared_ptr<platform::Image>> out;
  for (int i = 0; i < n; ++i) out.push_back(picture(i * 10));
  return out;
}

// Records what the grid tells its host, in order.
struct Host : MZMoveNewGoodsImagesViewDelegate {
  std::vector<std::string> events;
  void moveNewGoodsImagesViewDidSelectAddBtn(platform::CollectionView&, platform::Button&) override { events.push_back("add"); }
  void moveNewGoodsImagesViewDidSelectCloseBtnAt(platform::CollectionView&, IndexPath p) override {
    events.push_back("close " + std::to_string(p.row));
  }
  void moveNewGoodsImagesViewDidSelectCellItemAt(platform::CollectionView&, IndexPath p) override {
    events.push_back("tap " + std::to_string(p.row));
  }
  void moveNewGoodsImagesViewMoveAtIndexPath(platform::CollectionView&, IndexPath a, IndexPath b) override {
    events.push_back("move " + std::to_string(a.row) + ">" + std::to_string(b.row));
  }
  void moveNewGoodsImagesViewDidChangeAtOlderHeight(platform::CollectionView&, double a, double b) override {
    events.push_back("height " + std::to_string(static_cast<int>(a)) + ">" + std::to_string(static_cast<int>(b)));
  }
};

class PictureGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = MZMoveNewGoodsImagesView::initWithFrame(platform::Rect(0, 0, 340, 0));
    host = std::make_shared<Host>();
    grid->setMoveImagesDelegate(host);
    root = std::make_shared<platform::ViewController>();
    ui::showInWindow(root);
    root->view()->addSubview(grid);
  }
  std::shared_ptr<MZMoveNewGoodsCollectionViewCell> cell(long row) const {
    return std::dynamic_pointer_cast<MZMoveNewGoodsCollectionViewCell>(grid->collectionView->cellForItem({0, row}));
  }
  // Looks at the last row, where the add cell stands while there is room for more pictures. With
  // 15 or more the last row is a picture, so the cast gives null and says that the add cell is
  // gone.
  std::shared_ptr<MZMoveNewGoodsSpecialAddCollectionViewCell> addCell() const {
    const long last = grid->collectionView->numberOfItems(0) - 1;
    return std::dynamic_pointer_cast<MZMoveNewGoodsSpecialAddCollectionViewCell>(grid->collectionView->cellForItem({0, last}));
  }
  // Takes the place from the layout and not from the cell, so it also serves for a row whose cell
  // is hidden during a drag.
  platform::Point centreOf(long row) const {
    const auto f = grid->flowLayout->frameForItem(row);
    return {f.midX(), f.midY()};
  }
  void press(State state, platform::Point at) { grid->flowLayout->handleLongPressGesture(state, at); }

  std::shared_ptr<MZMoveNewGoodsImagesView> grid;
  std::shared_ptr<Host> host;
  std::shared_ptr<platform::ViewController> root;
};

// The add cell counts towards the lines of four: 7 pictures make 8 cells, two lines and 5 + 2 * 85
// = 175, while 14 make 15 cells, four lines and 345. From 15 pictures on there is no add cell and
// the cells stop at 15, so 17 pictures give 345 too.
TEST_F(PictureGrid, FitsItsHeightToTheLinesAndShowsTheAddCellBelowTheMaximum) {
  struct Case {
    int pictures;
    double height;
    long cells;
    bool addCell;
  };
  // Side (340 - 20) / 4 = 80; a line is 85 high plus 5 above the first.
  const std::vector<Case> cases = {{0, 90, 1, true},   {3, 90, 4, true},   {4, 175, 5, true},
                                   {7, 175, 8, true},  {14, 345, 15, true}, {15, 345, 15, false},
                                   {17, 345, 15, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pictures);
    grid->setImages(pictures(c.pictures));
    EXPECT_EQ(grid->frame().height(), c.height);
    EXPECT_EQ(grid->totalHeight(), c.height);
    EXPECT_EQ(grid->collectionView->numberOfItems(0), c.cells);
    EXPECT_EQ(addCell() != nullptr, c.addCell);
    EXPECT_EQ(grid->imageArr().size(), static_cast<std::size_t>(c.pictures)) << "pictures past the maximum stay";
  }
  // Row 5 is the second cell of the second line, so it lies one step of 85 past the first 5 in
  // both directions.
  EXPECT_EQ(grid->flowLayout->frameForItem(5), platform::Rect(90, 90, 80, 80));
}

TEST_F(PictureGrid, TheAddCellNamesTheMainPictureOnlyInAnEmptyGridAndTheCoverMarksTheFirst) {
  EXPECT_EQ(addCell()->desAddLbl->text(), "添加");
  EXPECT_EQ(addCell()->desPicLbl->text(), "主图");
  grid->addImage(picture(1));
  grid->addImage(picture(2));
  EXPECT_EQ(addCell()->desPicLbl->text(), "细节图");
  EXPECT_FALSE(cell(0)->frontCover->isHidden());
  EXPECT_TRUE(cell(1)->frontCover->isHidden());
  grid->setShowFrontCorcerInFirstCell(false);
  grid->setImages(grid->imageArr());
  EXPECT_TRUE(cell(0)->frontCover->isHidden());
}

// The add button's picture leaves the places of its two lines of words plain, so "添加" and "主图"
// or "细节图" are read on a clear ground; its plus lies above them. The button is drawn alone: what
// lies beneath the words.
TEST_F(PictureGrid, TheAddPicturesPlusLiesAboveItsWords) {
  // The side follows (width - 20) / 4, so these widths give 75, 80 and 88.75 and check the drawing
  // at a fractional size too.
  for (double width : {320.0, 340.0, 375.0}) {
    SCOPED_TRACE(width);
    grid->setFrame(platform::Rect(0, 0, width, 0));
    grid->setImages(pictures(1));
    grid->layoutIfNeeded();
    auto add = addCell();
    ASSERT_TRUE(add);
    add->layoutIfNeeded();
    // Drawn at scale 2, a point spans two pixels, so plusAt doubles its coordinates and the loops
    // below step by 0.5 to meet each pixel once.
    auto drawn = add->addBtn->renderImage(2);
    ASSERT_TRUE(drawn);
    // The plus is drawn grey (200, 200, 200); its softened edges lie between it and the ground.
    auto plusAt = [&](double x, double y) {
      const auto c = drawn->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
      // Grey 200 is about 0.78 on this scale, so it counts while nearly white edge pixels do not;
      // asking the channels to agree within 0.02 leaves out coloured pixels.
      return c.red < 0.9 && std::abs(c.red - c.green) < 0.02 && std::abs(c.red - c.blue) < 0.02;
    };
    const auto button = add->addBtn->frame();
    auto plusIn = [&](double top, double bottom) {
      int count = 0;
      // The range is cut to the button, since a label may reach past its edge and no pixel outside
      // the picture may be read.
      for (double y = std::max(top, 0.0); y < std::min(bottom, button.height()); y += 0.5) {
        for (double x = 2; x < button.width() - 2; x += 0.5) count += plusAt(x, y);
      }
      return count;
    };
    const double wordsTop = add->desAddLbl->frame().minY() - button.y();
    const double wordsBottom = add->desPicLbl->frame().maxY() - button.y();
    EXPECT_EQ(plusIn(wordsTop, wordsBottom), 0);
    // Guards the zero above, which would also hold if no plus had been drawn.
    EXPECT_GT(plusIn(2, wordsTop), 20);
  }
}

TEST_F(PictureGrid, RefusesAMissingPictureAndPicturesPastTheMaximum) {
  grid->setImages(pictures(2));
  grid->setImages({picture(1), nullptr});
  EXPECT_EQ(grid->imageArr().size(), 2u);
  grid->addImage(nullptr);
  grid->setImages(pictures(15));
  // setImages keeps a list longer than the maximum, but addImage leaves a list of 15 as it is.
  grid->addImage(picture(99));
  EXPECT_EQ(grid->imageArr().size(), 15u);
  grid->removeImageWithoutSelectCloseBtnAtIndex(40);
  EXPECT_EQ(grid->imageArr().size(), 15u);
}

TEST_F(PictureGrid, ClosingAPictureShrinksTheGridThenReportsTheRemoval) {
  grid->setImages(pictures(4));
  host->events.clear();
  ASSERT_TRUE(ui::tap(*cell(2)->closeBtn));
  // Four pictures and the add cell take two lines, 175; three and the add cell fit on one, 90. The
  // height comes first, so a host that hears of the removal finds the grid already resized.
  EXPECT_EQ(host->events, (std::vector<std::string>{"height 175>90", "close 2"}));
  EXPECT_EQ(grid->imageArr().size(), 3u);
  ASSERT_TRUE(ui::tapView(*cell(1)->contentView()));
  ASSERT_TRUE(ui::tap(*addCell()->addBtn));
  EXPECT_EQ(host->events.back(), "add");
  EXPECT_EQ(host->events[host->events.size() - 2], "tap 1");
}

TEST_F(PictureGrid, ADragCommitsEachMoveAsItHappensSoThePicturesMatchTheCells) {
  auto list = pictures(4);
  grid->setImages(list);
  host->events.clear();
  press(State::Began, centreOf(2));
  EXPECT_TRUE(cell(2)->isHidden());
  ASSERT_TRUE(grid->flowLayout->selectedView);
  press(State::Changed, centreOf(0));
  // The move reached the pictures and the host at once, without waiting for any animation.
  EXPECT_EQ(host->events, (std::vector<std::string>{"move 2>0"}));
  // Row 2 is taken out and put in at row 0, so the two before it shift by one and row 3 stays.
  EXPECT_EQ(grid->imageArr(), (std::vector<std::shared_ptr<platform::Image>>{list[2], list[0], list[1], list[3]}));
  EXPECT_EQ(cell(0)->imageView->image(), list[2]);
  // The hidden state goes with the dragged picture to its new row, because the snapshot still
  // stands in for it.
  EXPECT_TRUE(cell(0)->isHidden());
  press(State::Ended, centreOf(0));
  ui::advance(MZMoveNewGoodsImagesFlowLayout::kAnimationDuration);
  EXPECT_FALSE(cell(0)->isHidden());
  EXPECT_FALSE(grid->flowLayout->selectedView);
  EXPECT_FALSE(cell(0)->frontCover->isHidden()) << "the new first picture carries the cover mark";
}

TEST_F(PictureGrid, ACancelledPressDropsTheSnapshotLikeALift) {
  grid->setImages(pictures(3));
  press(State::Began, centreOf(0));
  EXPECT_TRUE(grid->isMoving);
  EXPECT_TRUE(cell(0)->isHidden());
  // Held here so that the view can still be asked for its parent after the layout has let go of
  // it.
  auto snapshot = grid->flowLayout->selectedView;
  ASSERT_TRUE(snapshot);
  press(State::Cancelled, centreOf(0));
  ui::advance(MZMoveNewGoodsImagesFlowLayout::kAnimationDuration);
  EXPECT_FALSE(snapshot->superview()) << "no snapshot is left floating";
  EXPECT_FALSE(cell(0)->isHidden());
  EXPECT_FALSE(grid->isMoving);
  EXPECT_FALSE(grid->flowLayout->selectedIndexPath);
  // A new drag starts cleanly after it.
  press(State::Began, centreOf(1));
  EXPECT_EQ(grid->flowLayout->selectedIndexPath, (IndexPath{0, 1}));
}

TEST_F(PictureGrid, TheAddCellNeitherMovesNorTakesADrop) {
  grid->setImages(pictures(2));
  host->events.clear();
  press(State::Began, centreOf(2));
  EXPECT_FALSE(grid->flowLayout->selectedView);
  press(State::Began, centreOf(1));
  // Row 1 is a picture and can be lifted, but over the add cell it causes no move, so the host
  // hears nothing.
  press(State::Changed, centreOf(2));
  press(State::Ended, centreOf(2));
  ui::advance(1);
  EXPECT_TRUE(host->events.empty());
  // A lift dropped where it was moves nothing and shows the cell again.
  EXPECT_TRUE(grid->collectionView->gestureRecognizers().size() == 1u);
  EXPECT_TRUE(grid->collectionView->gestureRecognizers().front()->perform(centreOf(0)));
  ui::advance(1);
  EXPECT_TRUE(host->events.empty());
  EXPECT_FALSE(cell(0)->isHidden());
}

}  // namespace
