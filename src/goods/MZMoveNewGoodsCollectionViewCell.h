/*
 * Declares the picture cell and the add cell of the goods picture grid, each with a delegate
 * interface that receives its touches. The grid's owner configures a cell with its setters, and
 * the cell reports back with a reference to itself. Delegates are held weakly, so the owner must
 * keep them alive.
 */
#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

// The delegate interfaces take the cells by reference and stand before them, so the names are
// needed here.
class MZMoveNewGoodsCollectionViewCell;
class MZMoveNewGoodsSpecialAddCollectionViewCell;

// Both callbacks have empty bodies, so an implementer overrides just the ones it needs.
class MZMoveNewGoodsCollectionViewCellDelegate {
 public:
  virtual ~MZMoveNewGoodsCollectionViewCellDelegate() = default;
  // The index path is the one last given to setIndexPath, not one looked up in the grid.
  virtual void moveNewGoodsCollectionViewCellDidSelectCloseBtnAt(MZMoveNewGoodsCollectionViewCell&, platform::IndexPath) {}
  virtual void moveNewGoodsCollectionViewCellDidSelectCellItemAt(MZMoveNewGoodsCollectionViewCell&, platform::IndexPath) {}
};

// Passes the pressed button along with the cell, which lets the receiver use it as the source of
// the touch.
class MZMoveNewGoodsSpecialAddCollectionViewCellDelegate {
 public:
  virtual ~MZMoveNewGoodsSpecialAddCollectionViewCellDelegate() = default;
  virtual void moveNewGoodsSpecialAddCollectionViewCellDidSelectWith(MZMoveNewGoodsSpecialAddCollectionViewCell&,
                                                                     platform::Button&) {}
};

// A picture of the grid: the picture inset by 5, a close button at the top right and the cover mark
// over its bottom third.
class MZMoveNewGoodsCollectionViewCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "Cell";
  static constexpr const char* kCoverText = "主图";

  explicit MZMoveNewGoodsCollectionViewCell(std::string reuseIdentifier = kReuseIdentifier);

  void setImage(const std::shared_ptr<platform::Image>& image);
  // Pass false to show the cover mark; a reused cell keeps its former state until told otherwise.
  void setFrontCoverHidden(bool hidden);
  // Must be renewed when the cell is reused or its item moves, because the callbacks report this
  // stored value.
  void setIndexPath(platform::IndexPath indexPath) { indexPath_ = indexPath; }
  platform::IndexPath indexPath() const { return indexPath_; }
  void setDelegate(std::weak_ptr<MZMoveNewGoodsCollectionViewCellDelegate> delegate) { delegate_ = std::move(delegate); }

  void layoutSubviews() override;

  // These views are null until the first setter that builds them or the first layout pass;
  // setIndexPath and setDelegate do not build them.
  std::shared_ptr<platform::ImageView> imageView;
  std::shared_ptr<platform::Button> closeBtn;
  std::shared_ptr<platform::Label> frontCover;
  std::shared_ptr<platform::TapGestureRecognizer> tapPress;

 private:
  void build();
  // Set on the first build() and never cleared, so the subviews last as long as the cell.
  bool built_ = false;
  // Reads as the first item until setIndexPath is called.
  platform::IndexPath indexPath_{0, 0};
  std::weak_ptr<MZMoveNewGoodsCollectionViewCellDelegate> delegate_;
};

// The cell after the pictures: the add button with "添加" and "主图" or "细节图" under it.
class MZMoveNewGoodsSpecialAddCollectionViewCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "AddCell";
  static constexpr const char* kAddText = "添加";
  static constexpr const char* kMainText = "主图";
  static constexpr const char* kDetailText = "细节图";

  explicit MZMoveNewGoodsSpecialAddCollectionViewCell(std::string reuseIdentifier = kReuseIdentifier);

  // The next picture becomes the main one only in an empty grid.
  void setDesTextWithDataSourceCount(std::size_t count);
  void setDelegate(std::weak_ptr<MZMoveNewGoodsSpecialAddCollectionViewCellDelegate> delegate) { delegate_ = std::move(delegate); }

  void layoutSubviews() override;

  // Null until setDesTextWithDataSourceCount or the first layout pass has built them.
  std::shared_ptr<platform::Button> addBtn;
  std::shared_ptr<platform::Label> desAddLbl;
  std::shared_ptr<platform::Label> desPicLbl;

 private:
  void build();
  bool built_ = false;
  // Locked at each press, so a delegate set after the cell was built still gets the call.
  std::weak_ptr<MZMoveNewGoodsSpecialAddCollectionViewCellDelegate> delegate_;
};
