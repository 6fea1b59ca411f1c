/*
 * Lays square cells out in lines and runs the long-press drag that reorders them. prepareLayout
 * has to come first: it stores the geometry and the item count, and the frames and hit tests work
 * from those stored numbers, so it must run again when the count changes. A press then goes
 * through began, changed and ended, which share selectedIndexPath, selectedView and dragging_. A
 * floating view follows the touch, and each accepted crossing goes to the delegate before the
 * cells are reloaded.
 */
#include "goods/MZMoveNewGoodsImagesFlowLayout.h"

#include <cmath>

#include "platform/ui/ImageView.h"

std::shared_ptr<platform::View> deepCopyView(platform::CollectionViewCell& cell) {
  auto copy = std::make_shared<platform::ImageView>(cell.frame());
  copy->setImage(cell.renderImage());
  return copy;
}

MZMoveNewGoodsImagesFlowLayout::~MZMoveNewGoodsImagesFlowLayout() {
  // The collection view is held weakly and may be gone first. If it is still there it shares the
  // recognizer, which would otherwise stay attached after the layout has died.
  if (auto view = collectionView_.lock(); view && longPress) view->removeGestureRecognizer(*longPress);
}

void MZMoveNewGoodsImagesFlowLayout::prepareLayout(const std::shared_ptr<platform::CollectionView>& collectionView) {
  collectionView_ = collectionView;
  // Without a data source the values of the previous call stand.
  if (auto source = datasource.lock()) {
    maxCountInLine = source->maxItemCountInLine(*collectionView);
    cellMargin = source->cellMargin(*collectionView);
    cellSpace = source->cellSpacing(*collectionView);
    cellSlideLength = source->slideLengthForAllItem(*collectionView);
    lineSpace = source->lineSpacing(*collectionView);
  }
  cellCount = collectionView->numberOfSections() > 0 ? collectionView->numberOfItems(0) : 0;
  auto& flow = collectionView->layout();
  flow.itemSize = {cellSlideLength, cellSlideLength};
  flow.minimumInteritemSpacing = static_cast<double>(cellSpace);
  flow.minimumLineSpacing = static_cast<double>(lineSpace);
  // frameForItem repeats this arithmetic for the hit tests: lineSpace above the first line,
  // cellMargin before the first column. Change one and the other must follow, or a touch picks the
  // wrong cell.
  flow.sectionInset = {static_cast<double>(lineSpace), static_cast<double>(cellMargin), 0, static_cast<double>(cellMargin)};
  if (!longPress) {
    longPress = std::make_shared<platform::LongPressGestureRecognizer>();
    // The layout owns the recognizer and the recognizer owns its action, so a strong capture would
    // be a cycle. weak_from_this is filled only when a shared_ptr already owns the layout;
    // otherwise presses do nothing.
    std::weak_ptr<MZMoveNewGoodsImagesFlowLayout> weak = weak_from_this();
    std::weak_ptr<platform::CollectionView> weakView = collectionView;
    longPress->addAction([weak, weakView](platform::GestureRecognizer& press) {
      auto self = weak.lock();
      auto view = weakView.lock();
      if (self && view) self->handleLongPressGesture(press.state(), press.locationInView(view.get()));
    });
    collectionView->addGestureRecognizer(longPress);
  }
}

platform::Size MZMoveNewGoodsImagesFlowLayout::collectionViewContentSize() const {
  // At least one column, so a count still at zero cannot lead to a division by zero below.
  const long n = std::max(maxCountInLine, 1L);
  const double width = static_cast<double>(cellSpace * (n - 1) + 2 * cellMargin) + cellSlideLength * static_cast<double>(n);
  const float lines = std::ceil(static_cast<float>(cellCount) / static_cast<float>(n));
  return {width, lines * (cellSlideLength + static_cast<double>(lineSpace)) + static_cast<double>(lineSpace)};
}

platform::Rect MZMoveNewGoodsImagesFlowLayout::frameForItem(long row) const {
  const long n = std::max(maxCountInLine, 1L);
  const long line = row / n, column = row % n;
  const double half = std::ceil(static_cast<float>(cellSlideLength / 2));
  const double cx = static_cast<double>(column) * (cellSlideLength + static_cast<double>(cellSpace)) +
                    static_cast<double>(cellMargin) + half;
  const double cy = static_cast<double>(line) * (cellSlideLength + static_cast<double>(lineSpace)) +
                    static_cast<double>(lineSpace) + half;
  return {cx - cellSlideLength / 2, cy - cellSlideLength / 2, cellSlideLength, cellSlideLength};
}

std::optional<platform::IndexPath> MZMoveNewGoodsImagesFlowLayout::itemAtPoint(platform::Point point) const {
  // Tries the frames in row order; a point in a margin or past the last item gives no item.
  for (long row = 0; row < cellCount; ++row) {
    if (frameForItem(row).contains(point)) return platform::IndexPath{0, row};
  }
  return std::nullopt;
}

void MZMoveNewGoodsImagesFlowLayout::handleLongPressGesture(platform::GestureRecognizer::State state,
                                                            platform::Point location) {
  using State = platform::GestureRecognizer::State;
  switch (state) {
    case State::Began: began(location); break;
    case State::Changed: changed(location); break;
    case State::Ended:
    case State::Cancelled:
    case State::Failed: ended(); break;
    case State::Possible: break;
  }
}

void MZMoveNewGoodsImagesFlowLayout::began(platform::Point location) {
  auto view = collectionView_.lock();
  if (!view || dragging_) return;
  auto item = itemAtPoint(location);
  auto d = delegate.lock();
  if (!item || (d && !d->canMoveItemAtIndexPath(*view, *item))) return;
  dragging_ = true;
  selectedIndexPath = item;
  moveEndFinish = false;
  // Told before the cell is fetched, so a cell the delegate reloads in answer is looked up after
  // that request.
  if (d) d->willBeginDraggingItemAtIndexPath(*view, *item);
  auto cell = view->cellForItem(*item);
  // An item without a cell at hand still gets a plain view of its size to drag.
  selectedView = cell ? deepCopyView(*cell) : std::make_shared<platform::View>(frameForItem(item->row));
  selectedView->layer().setShadowColor(platform::Color::darkGray());
  selectedView->layer().setShadowOffset({0, 0});
  selectedView->layer().setShadowOpacity(0.5);
  selectedView->setCenter(location);
  view->addSubview(selectedView);
  if (cell) cell->setHidden(true);
  auto snapshot = selectedView;
  // The lifted view grows around the touch: a side of 88.75 becomes 97.625.
  const double side = cellSlideLength * kLiftScale;
  platform::View::animate(
      kAnimationDuration,
      [snapshot, location, side] {
        snapshot->setFrame(platform::Rect(location.x - side / 2, location.y - side / 2, side, side));
      },
      [weak = weak_from_this(), indexPath = *item](bool) {
        auto self = weak.lock();
        if (!self) return;
        auto view = self->collectionView_.lock();
        if (auto d = self->delegate.lock(); d && view) d->didBeginDraggingItemAtIndexPath(*view, indexPath);
      });
}

void MZMoveNewGoodsImagesFlowLayout::changed(platform::Point location) {
  auto view = collectionView_.lock();
  if (!view || !dragging_ || !selectedIndexPath || !selectedView) return;
  selectedView->setCenter(location);
  auto target = itemAtPoint(selectedView->center());
  // Most touch changes stay over the same item and end here, so one crossing is committed once.
  if (!target || *target == *selectedIndexPath) return;
  auto d = delegate.lock();
  if (d && !d->itemAtIndexPathCanMoveToIndexPath(*view, *selectedIndexPath, *target)) return;
  const auto from = *selectedIndexPath;
  selectedIndexPath = target;
  if (d) d->itemAtIndexPathDidMoveToIndexPath(*view, from, *target);
  // The cells follow the new order at once; the dragged one stays hidden at its new place.
  view->reloadData();
  // The reload may hand the hidden cell to another item, so every visible cell is shown again
  // before the one at the target is hidden.
  for (auto& cell : view->visibleCells()) cell->setHidden(false);
  if (auto cell = view->cellForItem(*target)) cell->setHidden(true);
  view->bringSubviewToFront(*selectedView);
}

void MZMoveNewGoodsImagesFlowLayout::ended() {
  auto view = collectionView_.lock();
  if (!view || !dragging_ || !selectedIndexPath) return;
  // Cleared before the animation, so a second end of the same press does nothing.
  dragging_ = false;
  const auto indexPath = *selectedIndexPath;
  if (auto d = delegate.lock()) d->willEndDraggingItemAtIndexPath(*view, indexPath);
  auto snapshot = selectedView;
  const auto home = frameForItem(indexPath.row);
  platform::View::animate(
      kAnimationDuration, [snapshot, home] { if (snapshot) snapshot->setFrame(home); },
      [weak = weak_from_this(), indexPath](bool finished) {
        auto self = weak.lock();
        if (!self) return;
        auto view = self->collectionView_.lock();
        if (view) {
          if (auto cell = view->cellForItem(indexPath)) cell->setHidden(false);
        }
        if (self->selectedView) self->selectedView->removeFromSuperview();
        self->selectedView = nullptr;
        self->selectedIndexPath.reset();
        if (view) view->setNeedsLayout();
        // The end is reported only for an animation that ran through; the clean-up above happens
        // either way.
        if (finished) {
          self->moveEndFinish = true;
          self->tryEndReport(indexPath);
        }
      });
}

void MZMoveNewGoodsImagesFlowLayout::tryEndReport(platform::IndexPath indexPath) {
  // moveEndFinish is false from began until the settling animation has finished, which keeps the
  // report from coming early.
  if (!movingAnimateFinish || !moveEndFinish) return;
  auto view = collectionView_.lock();
  if (auto d = delegate.lock(); d && view) d->didEndDraggingItemAtIndexPath(*view, indexPath);
}
