#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "goods/MZMoveNewGoodsCollectionViewCell.h"
#include "goods/MZMoveNewGoodsImagesFlowLayout.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/View.h"

// The host of a picture grid: told of taps, removals, moves and height changes. The first argument
// is always the grid's inner collection view.
class MZMoveNewGoodsImagesViewDelegate {
 public:
  virtual ~MZMoveNewGoodsImagesViewDelegate() = default;
  virtual void moveNewGoodsImagesViewDidSelectAddBtn(platform::CollectionView&, platform::Button&) {}
  virtual void moveNewGoodsImagesViewDidSelectCloseBtnAt(platform::CollectionView&, platform::IndexPath) {}
  virtual void moveNewGoodsImagesViewDidSelectCellItemAt(platform::CollectionView&, platform::IndexPath) {}
  virtual void moveNewGoodsImagesViewMoveAtIndexPath(platform::CollectionView&, platform::IndexPath, platform::IndexPath) {}
  virtual void moveNewGoodsImagesViewDidChangeAtOlderHeight(platform::CollectionView&, double, double) {}
};

// Pictures four to a line, then an add cell while below the maximum. The grid is always exactly as
// tall as its content and sits at the origin of its host view. What a picture stands for is the
// host's business, kept in step through the delegate.
class MZMoveNewGoodsImagesView : public platform::View,
                                 public platform::CollectionViewDataSource,
                                 public platform::CollectionViewDelegate,
                                 public MZMoveNewGoodsImagesFlowLayoutDataSource,
                                 public MZMoveNewGoodsImagesFlowLayoutDelegate,
                                 public MZMoveNewGoodsCollectionViewCellDelegate,
                                 public MZMoveNewGoodsSpecialAddCollectionViewCellDelegate {
 public:
  static constexpr std::size_t kDefaultMaxCellCount = 15;
  static constexpr long kCountInLine = 4;
  static constexpr double kMargin = 10;
  static constexpr double kLineSpace = 5;

  static std::shared_ptr<MZMoveNewGoodsImagesView> initWithFrame(platform::Rect frame);

  // The grid's height, or one cell side while it has none.
  double totalHeight() const;
  void setShowFrontCorcerInFirstCell(bool show) { showFrontCorcer = show; }
  // Replaces every picture; a list holding a missing picture changes nothing. The maximum is not
  // applied: pictures past it stay in the list without a cell.
  void setImages(const std::vector<std::shared_ptr<platform::Image>>& images);
  void addImage(const std::shared_ptr<platform::Image>& image);
  // For hosts that delete a picture elsewhere; the delegate is not told.
  void removeImageWithoutSelectCloseBtnAtIndex(std::size_t index);
  std::vector<std::shared_ptr<platform::Image>> imageArr() const { return datasource; }
  void setMoveImagesDelegate(std::weak_ptr<MZMoveNewGoodsImagesViewDelegate> delegate) { moveImagesDelegate = std::move(delegate); }
  void setMaxCellCount(std::size_t count) { maxCellCount = count; }

  std::weak_ptr<MZMoveNewGoodsImagesViewDelegate> moveImagesDelegate;
  std::size_t maxCellCount = kDefaultMaxCellCount;
  std::vector<std::shared_ptr<platform::Image>> datasource;
  std::shared_ptr<platform::CollectionView> collectionView;
  std::shared_ptr<MZMoveNewGoodsImagesFlowLayout> flowLayout;
  bool showFrontCorcer = true;
  bool isMoving = false;

  // Collection view.
  long numberOfItems(platform::CollectionView&, long section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&, platform::IndexPath) override;
  // Layout.
  long maxItemCountInLine(platform::CollectionView&) override { return kCountInLine; }
  double slideLengthForAllItem(platform::CollectionView&) override { return side(); }
  long cellMargin(platform::CollectionView&) override { return static_cast<long>(kMargin); }
  long cellSpacing(platform::CollectionView&) override { return 0; }
  long lineSpacing(platform::CollectionView&) override { return static_cast<long>(kLineSpace); }
  bool canMoveItemAtIndexPath(platform::CollectionView&, platform::IndexPath) override;
  bool itemAtIndexPathCanMoveToIndexPath(platform::CollectionView&, platform::IndexPath, platform::IndexPath) override;
  void willBeginDraggingItemAtIndexPath(platform::CollectionView&, platform::IndexPath) override;
  void itemAtIndexPathDidMoveToIndexPath(platform::CollectionView&, platform::IndexPath, platform::IndexPath) override;
  void didEndDraggingItemAtIndexPath(platform::CollectionView&, platform::IndexPath) override;
  // Cells.
  void moveNewGoodsCollectionViewCellDidSelectCloseBtnAt(MZMoveNewGoodsCollectionViewCell&, platform::IndexPath) override;
  void moveNewGoodsCollectionViewCellDidSelectCellItemAt(MZMoveNewGoodsCollectionViewCell&, platform::IndexPath) override;
  void moveNewGoodsSpecialAddCollectionViewCellDidSelectWith(MZMoveNewGoodsSpecialAddCollectionViewCell&,
                                                             platform::Button&) override;

  explicit MZMoveNewGoodsImagesView(platform::Rect frame) : platform::View(frame) {}

 private:
  double side() const { return (bounds().width() - 2 * kMargin) / kCountInLine; }
  std::size_t visibleCount() const;
  bool isAddCell(long row) const;
  void fitHeight();
  void reload();
};
