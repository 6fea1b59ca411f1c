/*
 * Shows tags as cells that flow from left to right and wrap into rows. reloadData drives it: it
 * hands the layout a size source from the view model, calls prepareLayout, asks for the frames and
 * then places one cell per frame. The layout keeps a running x and row number between items, so
 * the frames have to be worked out in index order from 0.
 */
#include "marketing/screens/MZMarketTagLayout.h"

#include <algorithm>

#include "platform/ui/Screen.h"

// The background and the label start with no size and flexible masks, so they grow with the cell
// when it gets its frame.
MarkdetTagCollectionViewCell::MarkdetTagCollectionViewCell() : platform::CollectionViewCell(kIdentifier) {
  bgView = std::make_shared<platform::View>();
  bgView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tagLb = std::make_shared<platform::Label>();
  tagLb->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tagLb->setTextAlignment(platform::TextAlignment::Center);
  checkMarkImageView = std::make_shared<platform::ImageView>();
  checkMarkImageView->setHidden(true);
  contentView()->addSubview(bgView);
  contentView()->addSubview(tagLb);
  contentView()->addSubview(checkMarkImageView);
}

// Runs when reloadData adds the cell, after cellConfigBlock has had it, so these two backgrounds
// end up clear whatever the block gave them.
void MarkdetTagCollectionViewCell::willMoveToSuperview(platform::View* newSuperview) {
  platform::CollectionViewCell::willMoveToSuperview(newSuperview);
  bgView->setBackgroundColor(platform::Color::clear());
  tagLb->setBackgroundColor(platform::Color::clear());
}

std::shared_ptr<platform::CollectionViewCell> MarketTagsViewModel::cellForItem(MZMarketTagCollectionView& collection,
                                                                               long index) const {
  const auto& text = userTags.at(static_cast<std::size_t>(index));
  if (cellConfigBlock) return cellConfigBlock(collection, index, text);
  return std::make_shared<MarkdetTagCollectionViewCell>();
}

// Without a size block the size is zero, which the layout turns into a cell 30 points wide.
platform::Size MarketTagsViewModel::sizeForItem(long index) const {
  const auto& text = userTags.at(static_cast<std::size_t>(index));
  return cellSizeBlock ? cellSizeBlock(index, text) : platform::Size{0, 0};
}

void MZMarketTagLayout::prepareLayout(long count) {
  cellCount = count;
  heights.clear();
}

std::vector<platform::Rect> MZMarketTagLayout::layoutAttributesForElements(double S, double V) {
  lineIndex = 0;
  itemOriginX = 0;
  std::vector<platform::Rect> frames;
  for (long i = 0; i < cellCount; ++i) frames.push_back(layoutAttributesForItem(i, S, V));
  return frames;
}

// With V at 375 and three tags of width 100, each cell is 130 wide. The first two get x 15 and
// 150; the third would end at 285 + 130 + 5 = 420, so it starts row 1 at x 15, y 40.
platform::Rect MZMarketTagLayout::layoutAttributesForItem(long index, double S, double V) {
  if (index == 0) itemOriginX = 15;
  double w = (delegate ? delegate(index).width : 0) + 30;
  // With S at 375 a cell is at most 310 wide when measured on the first row and 355 on later ones.
  w = std::min(w, lineIndex == 0 ? S - 65 : S - 20);
  if (w + itemOriginX + 5 > V) {
    lineIndex += 1;
    itemOriginX = 15;
  }
  const platform::Rect frame(itemOriginX, 35.0 * lineIndex + 5, w, 30);
  itemOriginX += w + 5;
  // The bottom edge of the item's row: 35 for row 0, 70 for row 1.
  heights["indexpath_" + std::to_string(index)] = 35 * lineIndex + 35;
  if (index == cellCount - 1) layoutHeight.set(35.0 * lineIndex + 35);
  return frame;
}

// An index that hasn't been laid out since the last prepareLayout gives 0.
double MZMarketTagLayout::contentHeightWithIndexPath(long index) const {
  const auto found = heights.find("indexpath_" + std::to_string(index));
  return found == heights.end() ? 0 : static_cast<double>(found->second);
}

// Makes a new cell on each call; no old ones are kept for reuse.
std::shared_ptr<platform::CollectionViewCell> MZMarketTagCollectionView::dequeueReusableCell(const std::string& identifier) {
  if (identifier == MarkdetTagCollectionViewCell::kIdentifier) return std::make_shared<MarkdetTagCollectionViewCell>();
  return std::make_shared<platform::CollectionViewCell>(identifier);
}

void MZMarketTagCollectionView::reloadData() {
  for (const auto& cell : cells_) cell->removeFromSuperview();
  cells_.clear();
  const long count = viewModel ? viewModel->numberOfItems() : 0;
  // Held weakly, so the layout's block doesn't keep the view model alive.
  std::weak_ptr<MarketTagsViewModel> model = viewModel;
  layout->delegate = [model](long index) {
    auto held = model.lock();
    return held ? held->sizeForItem(index) : platform::Size{0, 0};
  };
  layout->prepareLayout(count);
  // The view's own width decides the wrapping, so it should have its frame before reloadData is
  // called.
  const auto frames = layout->layoutAttributesForElements(platform::Screen::main().bounds().width(), bounds().width());
  for (long i = 0; i < count; ++i) {
    auto cell = viewModel->cellForItem(*this, i);
    cell->setFrame(frames[static_cast<std::size_t>(i)]);
    addSubview(cell);
    cells_.push_back(cell);
  }
}
