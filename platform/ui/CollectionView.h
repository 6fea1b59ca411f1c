/*
 * Joins a scroll view to a flow layout, a data source and a delegate that it does not own. Cells
 * come from registered factories or from pools of earlier ones, normally when the data source
 * calls dequeueReusableCell while answering cellForItem. The setters only store their values, so
 * changes to the source or layout show after the next reload, and cell factories must be
 * registered before the first one.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"

namespace platform {

// A grid of items laid out by a flow layout; only items in the visible window have cells.
class CollectionView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string& reuseIdentifier)>;

  explicit CollectionView(Rect frame = {}, CollectionViewFlowLayout layout = {}) : ScrollView(frame), layout_(layout) {}

  // Edits through this reference do not trigger a layout; reloadData, reloadItems or, once loaded,
  // setFrame applies them.
  CollectionViewFlowLayout& layout() { return layout_; }
  // Held weakly, so the caller must keep the source alive. Once it is gone this is null and the
  // next layout has zero sections.
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  // The same object also becomes the scroll delegate, so one delegate receives both scrolling and
  // item callbacks.
  void setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    delegate_ = d;
    setScrollDelegate(std::move(d));
  }

  void registerCell(const std::string& identifier, CellFactory factory) { factories_[identifier] = std::move(factory); }
  // Never null: an unregistered identifier is logged and gets a plain cell.
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);

  void reloadData();
  void reloadItems(const std::vector<IndexPath>& items);
  long numberOfSections() const { return static_cast<long>(frames_.size()); }
  long numberOfItems(long section) const;
  Rect frameForItem(IndexPath indexPath) const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
  std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath) const;
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
  // A copy, in the order the items were selected.
  std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
  void selectItem(IndexPath indexPath);
  void deselectItem(IndexPath indexPath);
  bool allowsMultipleSelection() const { return multiple_; }
  // Turning this off does not trim the current selection; the next accepted selectItem or tapItem
  // does.
  void setAllowsMultipleSelection(bool m) { multiple_ = m; }
  void scrollToItem(IndexPath indexPath, bool animated = false);
  // A person's tap on an item.
  bool tapItem(IndexPath indexPath);

  void setFrame(Rect frame) override;
  void layoutSubviews() override;

 protected:
  void boundsOriginDidChange() override;

 private:
  void computeLayout();
  void updateVisible();

  CollectionViewFlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  std::map<std::string, CellFactory> factories_;
  // Cells out of use, by reuse identifier.
  std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
  // Item rectangles by section and then row, in the same coordinates as the bounds, whose origin
  // moves with scrolling.
  std::vector<std::vector<Rect>> frames_;
  // Cells on screen; the ordered map makes visibleCells follow index path order.
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  std::vector<IndexPath> selected_;
  bool multiple_ = false;
  // Set by the first reloadData; until then frame changes and scrolling create no cells.
  bool loaded_ = false;
  bool updating_ = false;
};

}  // namespace platform
