/*
 * Turns the flow layout and the delegate's answers into one rectangle per item, then keeps cells
 * only for items whose rectangles meet the bounds. computeLayout fills frames_,
 * indexPathsForVisibleItems picks from it, and updateVisible makes visible_ match, asking the data
 * source for new cells and pooling the ones that left. Reloads, layout passes, scrolling and, once
 * data is loaded, frame changes all end in updateVisible. Item counts and range checks read
 * frames_, so they describe the last computed layout and not what the data source would answer
 * now.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/foundation/Log.h"

namespace platform {

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath ip) {
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // Deselected before prepareForReuse, so an override starts from an unselected cell;
    // updateVisible sets the real selection later.
    cell->setSelected(false);
    cell->prepareForReuse();
    return cell;
  }
  // An identifier registered with an empty function is treated like an unregistered one and falls
  // through to the logged plain cell.
  if (auto it = factories_.find(identifier); it != factories_.end() && it->second) return it->second(identifier);
  logError("collection: no cell registered for identifier \"" + identifier + "\" (item [" + std::to_string(ip.section) +
           ", " + std::to_string(ip.row) + "])");
  return std::make_shared<CollectionViewCell>(identifier);
}

long CollectionView::numberOfItems(long section) const {
  // A section out of range counts as empty, so callers can check a whole index path by comparing
  // its row with this number. Before the first layout that holds for every section.
  return section >= 0 && section < numberOfSections() ? static_cast<long>(frames_[static_cast<std::size_t>(section)].size()) : 0;
}

Rect CollectionView::frameForItem(IndexPath ip) const {
  if (ip.row < 0 || ip.row >= numberOfItems(ip.section)) return Rect();
  return frames_[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)];
}

// Walks the items with two positions: along grows in the scrolling direction, cross runs over the
// line. With vertical scrolling, width 320, side insets of 10, items 100 wide and a gap of 10, the
// first two items land at x 10 and 120; the third would reach 220 + 10 + 100 = 330, past the end
// at 310, so it wraps to x 10.
void CollectionView::computeLayout() {
  frames_.clear();
  auto ds = dataSource();
  auto dg = delegate();
  const bool vertical = layout_.scrollDirection == CollectionViewFlowLayout::Direction::Vertical;
  const double extent = vertical ? bounds().width() : bounds().height();
  double along = 0;  // position in the scrolling direction
  double maxCross = 0;
  const long sections = ds ? std::max(0L, ds->numberOfSections(*this)) : 0;
  for (long s = 0; s < sections; ++s) {
    // The delegate is asked per section; a missing delegate and an unanswered question both fall
    // back to the layout's value.
    const EdgeInsets in = (dg ? dg->insetForSection(*this, s) : std::nullopt).value_or(layout_.sectionInset);
    const double line = (dg ? dg->minimumLineSpacing(*this, s) : std::nullopt).value_or(layout_.minimumLineSpacing);
    const double gap = (dg ? dg->minimumInteritemSpacing(*this, s) : std::nullopt).value_or(layout_.minimumInteritemSpacing);
    along += vertical ? layout_.headerReferenceSize.height : layout_.headerReferenceSize.width;
    along += vertical ? in.top : in.left;
    const double start = vertical ? in.left : in.top;
    const double end = extent - (vertical ? in.right : in.bottom);
    double cross = start, lineSize = 0;
    bool lineEmpty = true;
    std::vector<Rect> items;
    const long n = std::max(0L, ds->numberOfItems(*this, s));
    for (long i = 0; i < n; ++i) {
      const Size sz = (dg ? dg->sizeForItem(*this, {s, i}) : std::nullopt).value_or(layout_.itemSize);
      const double c = vertical ? sz.width : sz.height;
      const double a = vertical ? sz.height : sz.width;
      // An item never wraps from an empty line. Without that test, one wider than the line would
      // first add a line spacing with nothing above it.
      if (!lineEmpty && cross + gap + c > end) {
        along += lineSize + line;
        cross = start;
        lineSize = 0;
        lineEmpty = true;
      }
      if (!lineEmpty) cross += gap;
      items.push_back(vertical ? Rect(cross, along, sz.width, sz.height) : Rect(along, cross, sz.width, sz.height));
      cross += c;
      maxCross = std::max(maxCross, cross);
      lineSize = std::max(lineSize, a);
      lineEmpty = false;
    }
    // Line spacing is added only on a wrap, so none follows the last line. An empty section still
    // takes up its header, insets and footer.
    along += lineSize + (vertical ? in.bottom : in.right);
    along += vertical ? layout_.footerReferenceSize.height : layout_.footerReferenceSize.width;
    // Pushed even when the section has no items, because the position in frames_ is the section
    // number.
    frames_.push_back(std::move(items));
  }
  setContentSize(vertical ? Size{bounds().width(), along} : Size{along, bounds().height()});
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> out;
  const Rect window = bounds();
  if (window.isEmpty()) return out;
  // Going by section and then by row keeps the result in ascending order, which the binary search
  // in updateVisible depends on.
  for (long s = 0; s < numberOfSections(); ++s) {
    for (long i = 0; i < numberOfItems(s); ++i) {
      if (frameForItem({s, i}).intersects(window)) out.push_back({s, i});
    }
  }
  return out;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (const auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
  // Compares by identity among the visible cells only, so a pooled cell has no index path.
  for (const auto& [ip, c] : visible_) {
    if (c.get() == &cell) return ip;
  }
  return std::nullopt;
}

void CollectionView::updateVisible() {
  // Adding, laying out and announcing cells can lead back here while visible_ is being changed;
  // the nested call returns at once.
  if (updating_) return;
  updating_ = true;
  // A data source or delegate callback may drop the last outside reference to this view, so it is
  // held until the pass ends.
  auto keep = shared_from_this();
  const auto items = indexPathsForVisibleItems();
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!std::binary_search(items.begin(), items.end(), it->first)) {
      auto cell = it->second;
      cell->removeFromSuperview();
      // Cells that leave are pooled before new ones are requested, so one scrolled out can serve
      // an item entering in the same pass. A cell without an identifier is simply let go.
      if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
      it = visible_.erase(it);
    } else {
      // A cell that stays is not requested again, but the layout may have moved its item.
      it->second->setFrame(frameForItem(it->first));
      ++it;
    }
  }
  auto ds = dataSource();
  for (const auto& ip : items) {
    if (visible_.count(ip) || !ds) continue;
    auto cell = ds->cellForItem(*this, ip);
    if (!cell) {
      logError("collection: the data source gave no cell for item [" + std::to_string(ip.section) + ", " +
               std::to_string(ip.row) + "]");
      cell = std::make_shared<CollectionViewCell>();
    }
    cell->setFrame(frameForItem(ip));
    // Selection is kept by index path in selected_, not in the cell, so a reused cell must be
    // given its item's state here.
    cell->setSelected(std::find(selected_.begin(), selected_.end(), ip) != selected_.end());
    addSubview(cell);
    // Recorded before layout and willDisplayCell, so the delegate can already find the cell
    // through cellForItem.
    visible_[ip] = cell;
    cell->layoutIfNeeded();
    if (auto dg = delegate()) dg->willDisplayCell(*this, *cell, ip);
  }
  updating_ = false;
}

void CollectionView::reloadData() {
  // Set first, so a layout pass reached during the reload takes the updateVisible branch and does
  // not start another reload.
  loaded_ = true;
  for (auto& [ip, cell] : visible_) {
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
  }
  visible_.clear();
  computeLayout();
  // Selection survives a reload by position: if a section shrinks to 4 items, row 4 is dropped and
  // row 3 stays selected. A section that is gone counts 0 items and loses all its entries.
  selected_.erase(std::remove_if(selected_.begin(), selected_.end(),
                                 [this](const IndexPath& p) { return p.row >= numberOfItems(p.section); }),
                  selected_.end());
  updateVisible();
}

void CollectionView::reloadItems(const std::vector<IndexPath>& items) {
  if (!loaded_) return reloadData();
  // The whole layout is recomputed, since one item's new size can move those after it. Listed
  // items on screen then lose their cells, which makes updateVisible ask for them again; the
  // others keep theirs.
  computeLayout();
  for (const auto& ip : items) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) continue;
    it->second->removeFromSuperview();
    if (!it->second->reuseIdentifier().empty()) pool_[it->second->reuseIdentifier()].push_back(it->second);
    visible_.erase(it);
  }
  updateVisible();
}

// Selects from code: the delegate is neither asked nor told, unlike in tapItem. An index path
// outside the layout is ignored.
void CollectionView::selectItem(IndexPath ip) {
  if (ip.row < 0 || ip.row >= numberOfItems(ip.section)) return;
  if (!multiple_) {
    for (const auto& p : selected_) {
      if (auto c = cellForItem(p)) c->setSelected(false);
    }
    selected_.clear();
  }
  if (std::find(selected_.begin(), selected_.end(), ip) == selected_.end()) selected_.push_back(ip);
  if (auto c = cellForItem(ip)) c->setSelected(true);
}

void CollectionView::deselectItem(IndexPath ip) {
  selected_.erase(std::remove(selected_.begin(), selected_.end(), ip), selected_.end());
  if (auto c = cellForItem(ip)) c->setSelected(false);
}

void CollectionView::scrollToItem(IndexPath ip, bool animated) { scrollRectToVisible(frameForItem(ip), animated); }

// The delegate can refuse before anything changes. With multiple selection a tap on a selected
// item deselects it; with single selection it stays selected and didSelectItem is sent again.
bool CollectionView::tapItem(IndexPath ip) {
  if (ip.row < 0 || ip.row >= numberOfItems(ip.section) || !takesTouchesInTree()) return false;
  auto keep = shared_from_this();
  auto dg = delegate();
  if (dg && !dg->shouldSelectItem(*this, ip)) return false;
  const bool already = std::find(selected_.begin(), selected_.end(), ip) != selected_.end();
  if (multiple_ && already) {
    deselectItem(ip);
    if (dg) dg->didDeselectItem(*this, ip);
    return true;
  }
  if (!multiple_) {
    // Iterates over a copy because deselectItem erases from selected_.
    for (const auto& p : std::vector<IndexPath>(selected_)) {
      if (p == ip) continue;
      deselectItem(p);
      if (dg) dg->didDeselectItem(*this, p);
    }
  }
  scrollToItem(ip);
  selectItem(ip);
  if (dg) dg->didSelectItem(*this, ip);
  return true;
}

void CollectionView::setFrame(Rect frame) {
  ScrollView::setFrame(frame);
  if (loaded_) {
    computeLayout();
    updateVisible();
  }
}

void CollectionView::layoutSubviews() {
  // The first layout pass loads the data, so an owner need not call reloadData to begin.
  if (!loaded_) reloadData();
  else updateVisible();
}

void CollectionView::boundsOriginDidChange() {
  ScrollView::boundsOriginDidChange();
  // Scrolling leaves the item rectangles as they are, so only the set of cells is refreshed,
  // without a new layout.
  if (loaded_) updateVisible();
}

}  // namespace platform
