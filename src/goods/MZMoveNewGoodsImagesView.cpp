/*
 * Shows a list of pictures as a grid with an add cell behind them, and acts as data source and
 * delegate for both its collection view and its flow layout. Each change to the list goes the same
 * way: edit datasource, fitHeight, then reload. During a drag the layout calls back here to ask
 * what may move and to have the list reordered. Taps, removals, moves and height changes are
 * passed on to moveImagesDelegate.
 */
#include "goods/MZMoveNewGoodsImagesView.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<MZMoveNewGoodsImagesView> MZMoveNewGoodsImagesView::initWithFrame(platform::Rect frame) {
  // The wiring needs shared pointers to the finished object, which a constructor cannot give out,
  // so it is done here.
  auto grid = std::make_shared<MZMoveNewGoodsImagesView>(frame);
  grid->flowLayout = std::make_shared<MZMoveNewGoodsImagesFlowLayout>();
  grid->flowLayout->delegate = std::static_pointer_cast<MZMoveNewGoodsImagesFlowLayoutDelegate>(grid);
  grid->flowLayout->datasource = std::static_pointer_cast<MZMoveNewGoodsImagesFlowLayoutDataSource>(grid);
  // Starting at height zero makes the fitHeight call below see a change and size both views. No
  // host delegate is set yet, so that first change is not reported.
  grid->collectionView = std::make_shared<platform::CollectionView>(platform::Rect(0, 0, frame.width(), 0));
  grid->collectionView->setBackgroundColor(platform::Color::whiteColor());
  grid->collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(grid));
  grid->collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(grid));
  grid->collectionView->registerCell(MZMoveNewGoodsCollectionViewCell::kReuseIdentifier, [](const std::string& id) {
    return std::make_shared<MZMoveNewGoodsCollectionViewCell>(id);
  });
  grid->collectionView->registerCell(MZMoveNewGoodsSpecialAddCollectionViewCell::kReuseIdentifier,
                                     [](const std::string& id) {
                                       return std::make_shared<MZMoveNewGoodsSpecialAddCollectionViewCell>(id);
                                     });
  grid->addSubview(grid->collectionView);
  grid->fitHeight();
  grid->reload();
  return grid;
}

double MZMoveNewGoodsImagesView::totalHeight() const {
  const double height = frame().height();
  return height == 0 ? side() : height;
}

// One more than the pictures for the add cell, capped at the maximum. With a maximum of 15, 3
// pictures give 4 cells, 15 give 15, and a list of 20 still gives 15.
std::size_t MZMoveNewGoodsImagesView::visibleCount() const { return std::min(datasource.size() + 1, maxCellCount); }

bool MZMoveNewGoodsImagesView::isAddCell(long row) const {
  // The add cell sits right behind the last picture and is gone once the list is full.
  return datasource.size() < maxCellCount && row == static_cast<long>(datasource.size());
}

void MZMoveNewGoodsImagesView::setImages(const std::vector<std::shared_ptr<platform::Image>>& images) {
  // Checked before anything is assigned, so a refused list leaves the old pictures whole.
  if (std::any_of(images.begin(), images.end(), [](const auto& image) { return !image; })) return;
  datasource = images;
  fitHeight();
  reload();
}

void MZMoveNewGoodsImagesView::addImage(const std::shared_ptr<platform::Image>& image) {
  if (!image || datasource.size() >= maxCellCount) return;
  datasource.push_back(image);
  fitHeight();
  reload();
}

void MZMoveNewGoodsImagesView::removeImageWithoutSelectCloseBtnAtIndex(std::size_t index) {
  if (index >= datasource.size()) return;
  datasource.erase(datasource.begin() + static_cast<long>(index));
  fitHeight();
  reload();
}

void MZMoveNewGoodsImagesView::fitHeight() {
  // The 4 has to agree with kCountInLine. At width 375 a side is (375 - 20) / 4 = 88.75; 4
  // pictures and the add cell make 2 lines, so the height is 2 * 93.75 + 5 = 192.5.
  const double lines = std::ceil(static_cast<float>(visibleCount()) / 4.0f);
  const double height = lines * (side() + kLineSpace) + kLineSpace;
  const double old = collectionView->frame().height();
  // An equal height stops here, so the host is not asked to lay out for nothing.
  if (height == old) return;
  const platform::Rect rect(0, 0, collectionView->frame().width(), height);
  collectionView->setFrame(rect);
  setFrame(rect);
  // Comes after both frames are set, so a host reading totalHeight in the call gets the new value.
  if (auto d = moveImagesDelegate.lock()) d->moveNewGoodsImagesViewDidChangeAtOlderHeight(*collectionView, old, height);
}

void MZMoveNewGoodsImagesView::reload() {
  // The first reload lets prepareLayout count the current items; the second builds the cells with
  // the geometry it has just handed over.
  collectionView->reloadData();
  flowLayout->prepareLayout(collectionView);
  collectionView->reloadData();
}

long MZMoveNewGoodsImagesView::numberOfItems(platform::CollectionView&, long) { return static_cast<long>(visibleCount()); }

std::shared_ptr<platform::CollectionViewCell> MZMoveNewGoodsImagesView::cellForItem(platform::CollectionView& view,
                                                                                    platform::IndexPath indexPath) {
  auto self = std::static_pointer_cast<MZMoveNewGoodsImagesView>(shared_from_this());
  if (isAddCell(indexPath.row)) {
    // The unchecked cast relies on initWithFrame having registered this class for the same
    // identifier, and so does the one below.
    auto cell = std::static_pointer_cast<MZMoveNewGoodsSpecialAddCollectionViewCell>(
        view.dequeueReusableCell(MZMoveNewGoodsSpecialAddCollectionViewCell::kReuseIdentifier, indexPath));
    cell->setDelegate(std::static_pointer_cast<MZMoveNewGoodsSpecialAddCollectionViewCellDelegate>(self));
    cell->setDesTextWithDataSourceCount(datasource.size());
    return cell;
  }
  auto cell = std::static_pointer_cast<MZMoveNewGoodsCollectionViewCell>(
      view.dequeueReusableCell(MZMoveNewGoodsCollectionViewCell::kReuseIdentifier, indexPath));
  cell->setDelegate(std::static_pointer_cast<MZMoveNewGoodsCollectionViewCellDelegate>(self));
  cell->setIndexPath(indexPath);
  // Dequeued cells keep what they last showed, so the cover is set either way. It appears on the
  // first picture alone, and not while a drag that began there is going on.
  cell->setFrontCoverHidden(!(indexPath.row == 0 && showFrontCorcer && !isMoving));
  if (indexPath.row < static_cast<long>(datasource.size())) cell->setImage(datasource[indexPath.row]);
  return cell;
}

bool MZMoveNewGoodsImagesView::canMoveItemAtIndexPath(platform::CollectionView&, platform::IndexPath indexPath) {
  return !isAddCell(indexPath.row);
}

bool MZMoveNewGoodsImagesView::itemAtIndexPathCanMoveToIndexPath(platform::CollectionView&, platform::IndexPath from,
                                                                 platform::IndexPath to) {
  if (datasource.size() >= maxCellCount) return true;
  // While there is room the add cell must stay last, so it can be neither source nor target.
  return !isAddCell(to.row) && !isAddCell(from.row);
}

void MZMoveNewGoodsImagesView::willBeginDraggingItemAtIndexPath(platform::CollectionView& view, platform::IndexPath indexPath) {
  // Only a drag from the first cell changes anything: isMoving takes the cover off, and the reload
  // makes cellForItem apply that.
  if (indexPath.row != 0) return;
  isMoving = true;
  view.reloadItems({indexPath});
}

void MZMoveNewGoodsImagesView::itemAtIndexPathDidMoveToIndexPath(platform::CollectionView& view, platform::IndexPath from,
                                                                 platform::IndexPath to) {
  const auto size = static_cast<long>(datasource.size());
  if (from.row >= size || to.row >= size) return;
  auto picture = datasource[from.row];
  // Taking out before putting in makes the picture land exactly at the target row. For A B C D, 0
  // to 2 gives B C A D, and 3 to 1 gives A D B C. The layout reloads the cells right after this
  // call, so the list has to be in its new order on return.
  datasource.erase(datasource.begin() + from.row);
  datasource.insert(datasource.begin() + to.row, picture);
  if (auto d = moveImagesDelegate.lock()) d->moveNewGoodsImagesViewMoveAtIndexPath(view, from, to);
}

void MZMoveNewGoodsImagesView::didEndDraggingItemAtIndexPath(platform::CollectionView&, platform::IndexPath) {
  // Cleared before the reload, which then puts the cover back on whichever picture is first now.
  isMoving = false;
  reload();
}

void MZMoveNewGoodsImagesView::moveNewGoodsCollectionViewCellDidSelectCloseBtnAt(MZMoveNewGoodsCollectionViewCell&,
                                                                                 platform::IndexPath indexPath) {
  if (indexPath.row >= static_cast<long>(datasource.size())) return;
  datasource.erase(datasource.begin() + indexPath.row);
  fitHeight();
  reload();
  // The index is the picture's place before the removal. If the height changed as well, the host
  // has already heard of that from fitHeight.
  if (auto d = moveImagesDelegate.lock()) d->moveNewGoodsImagesViewDidSelectCloseBtnAt(*collectionView, indexPath);
}

void MZMoveNewGoodsImagesView::moveNewGoodsCollectionViewCellDidSelectCellItemAt(MZMoveNewGoodsCollectionViewCell&,
                                                                                 platform::IndexPath indexPath) {
  if (auto d = moveImagesDelegate.lock()) d->moveNewGoodsImagesViewDidSelectCellItemAt(*collectionView, indexPath);
}

void MZMoveNewGoodsImagesView::moveNewGoodsSpecialAddCollectionViewCellDidSelectWith(MZMoveNewGoodsSpecialAddCollectionViewCell&,
                                                                                    platform::Button& button) {
  if (auto d = moveImagesDelegate.lock()) d->moveNewGoodsImagesViewDidSelectAddBtn(*collectionView, button);
}
