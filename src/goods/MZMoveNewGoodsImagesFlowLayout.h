#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/View.h"

// The geometry the grid gives its layout.
class MZMoveNewGoodsImagesFlowLayoutDataSource {
 public:
  virtual ~MZMoveNewGoodsImagesFlowLayoutDataSource() = default;
  virtual long maxItemCountInLine(platform::CollectionView&) = 0;
  virtual double slideLengthForAllItem(platform::CollectionView&) = 0;
  virtual long cellMargin(platform::CollectionView&) { return 0; }
  virtual long cellSpacing(platform::CollectionView&) { return 0; }
  virtual long lineSpacing(platform::CollectionView&) { return 0; }
};

// What the layout asks and tells about a drag.
class MZMoveNewGoodsImagesFlowLayoutDelegate {
 public:
  virtual ~MZMoveNewGoodsImagesFlowLayoutDelegate() = default;
  virtual bool canMoveItemAtIndexPath(platform::CollectionView&, platform::IndexPath) { return true; }
  virtual bool itemAtIndexPathCanMoveToIndexPath(platform::CollectionView&, platform::IndexPath, platform::IndexPath) {
    return true;
  }
  virtual void willBeginDraggingItemAtIndexPath(platform::CollectionView&, platform::IndexPath) {}
  virtual void didBeginDraggingItemAtIndexPath(platform::CollectionView&, platform::IndexPath) {}
  virtual void itemAtIndexPathDidMoveToIndexPath(platform::CollectionView&, platform::IndexPath, platform::IndexPath) {}
  virtual void willEndDraggingItemAtIndexPath(platform::CollectionView&, platform::IndexPath) {}
  virtual void didEndDraggingItemAtIndexPath(platform::CollectionView&, platform::IndexPath) {}
};

// Square cells in lines, and the long-press drag that reorders them. A move is committed to the
// delegate the moment the dragged item passes over another, so the pictures behind the grid are
// never in another order than the one shown; a cancelled press drops the item like a lift.
class MZMoveNewGoodsImagesFlowLayout : public std::enable_shared_from_this<MZMoveNewGoodsImagesFlowLayout> {
 public:
  static constexpr double kAnimationDuration = 0.2;
  static constexpr double kLiftScale = 1.1;

  ~MZMoveNewGoodsImagesFlowLayout();

  std::weak_ptr<MZMoveNewGoodsImagesFlowLayoutDelegate> delegate;
  std::weak_ptr<MZMoveNewGoodsImagesFlowLayoutDataSource> datasource;

  long maxCountInLine = 0;
  long cellSpace = 0;
  long cellMargin = 0;
  long lineSpace = 0;
  long cellCount = 0;
  double cellSlideLength = 0;
  std::optional<platform::IndexPath> selectedIndexPath;
  std::shared_ptr<platform::View> selectedView;
  std::shared_ptr<platform::LongPressGestureRecognizer> longPress;
  bool movingAnimateFinish = true;
  bool moveEndFinish = true;

  // Reads the geometry, hands it to the collection view and attaches the long press once.
  void prepareLayout(const std::shared_ptr<platform::CollectionView>& collectionView);
  platform::Size collectionViewContentSize() const;
  platform::Rect frameForItem(long row) const;

  // One state of a long press at a point of the collection view.
  void handleLongPressGesture(platform::GestureRecognizer::State state, platform::Point location);

 private:
  std::optional<platform::IndexPath> itemAtPoint(platform::Point point) const;
  void began(platform::Point location);
  void changed(platform::Point location);
  void ended();
  void tryEndReport(platform::IndexPath indexPath);

  std::weak_ptr<platform::CollectionView> collectionView_;
  bool dragging_ = false;
};

// A picture of what the cell shows, to float above the grid while it is dragged.
std::shared_ptr<platform::View> deepCopyView(platform::CollectionViewCell& cell);
