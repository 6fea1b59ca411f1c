/*
 * Lays sections and rows out as vertical spans and keeps cells just for the rows in the window.
 * computeLayout asks the data source and delegate for counts and heights and fills sections_;
 * updateVisible compares the rows in view with visible_, recycles cells that left, makes the
 * missing ones and places headings and footers. Scrolling, resizing and layout passes lead to
 * updateVisible. Inserting, deleting or moving rows first rekeys visible_ so that cells follow
 * their rows. Until the first reload sets loaded_, such edits simply reload everything.
 */
#include "platform/foundation/Bundle.h"
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

namespace platform {

// Registering an identifier again replaces its factory, but cells already pooled under it are
// still handed out first.
void TableView::registerCell(const std::string& identifier, CellFactory factory) { factories_[identifier] = std::move(factory); }

void TableView::registerCell(const std::string& identifier, CellStyle style) {
  registerCell(identifier, [style](const std::string& id) { return std::make_shared<TableViewCell>(style, id); });
}

// Takes the most recently recycled cell, or asks the factory when the pool is empty. The result is
// null when neither has one, which the overload with an index path turns into a default cell.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // Clears what the previous row left behind; updateVisible sets the selection again from
    // selected_ once the cell has its row.
    cell->setSelected(false);
    cell->setHighlighted(false);
    cell->prepareForReuse();
    return cell;
  }
  if (auto it = factories_.find(identifier); it != factories_.end() && it->second) return it->second(identifier);
  return nullptr;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, IndexPath indexPath) {
  auto cell = dequeueReusableCell(identifier);
  if (!cell) {
    logError("table: no cell registered for identifier \"" + identifier + "\" (row [" + std::to_string(indexPath.section) +
             ", " + std::to_string(indexPath.row) + "])");
    cell = std::make_shared<TableViewCell>(CellStyle::Default, identifier);
  }
  // Sized to its row and the table's width before the screen configures it, as the phone's is:
  // what a screen lays by the cell's bounds then fits the row it is for.
  if (valid(indexPath)) cell->setFrame(rectForRow(indexPath));
  return cell;
}

// Headings and footers have no pool, so each dequeue runs the factory for a new view.
void TableView::registerHeaderFooter(const std::string& identifier, HeaderFooterFactory factory) {
  headerFactories_[identifier] = std::move(factory);
}

std::shared_ptr<View> TableView::dequeueReusableHeaderFooterView(const std::string& identifier) {
  if (auto it = headerFactories_.find(identifier); it != headerFactories_.end() && it->second) return it->second(identifier);
  return nullptr;
}

// Counts come from the last computeLayout, not from the data source, so they can lag behind its
// data. A section out of range has 0 rows, and valid() relies on that.
long TableView::numberOfRows(long section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<long>(sections_[static_cast<std::size_t>(section)].rows.size());
}

bool TableView::valid(IndexPath ip) const { return ip.section >= 0 && ip.row >= 0 && ip.row < numberOfRows(ip.section); }

// Finds where the run of equal heights at the section's end begins, which lets moveRow skip layout
// work there. Heights 60, 44, 44, 44 stop the walk at r = 2 and store 1; an empty section stores
// 0.
void TableView::computeSameHeight(SectionLayout& sec) {
  std::size_t r = sec.rows.size();
  while (r > 1 && sec.rows[r - 2] == sec.rows.back()) --r;
  sec.sameHeightFrom = r == 0 ? 0 : r - 1;
}

// Measures the whole table again without making or moving any cell, so updateVisible has to follow
// before the screen matches. Negative counts from the data source are taken as 0.
void TableView::computeLayout() {
  const double before = contentSize().height;
  sections_.clear();
  titled_.clear();
  totalRows_ = 0;
  auto ds = dataSource();
  auto dg = delegate();
  double y = tableHeader_ ? tableHeader_->frame().height() : 0;
  const long n = ds ? std::max(0L, ds->numberOfSections(*this)) : 0;
  for (long s = 0; s < n; ++s) {
    SectionLayout sec;
    sec.top = y;
    // Titles are noted here so a reader of the whole table (the text display) asks only the
    // sections that have one, not every section of a long list.
    const bool headerTitled = ds->titleForHeader(*this, s).has_value();
    const bool footerTitled = ds->titleForFooter(*this, s).has_value();
    if (headerTitled || footerTitled) titled_.push_back(s);
    auto headerHeight = dg ? dg->heightForHeader(*this, s) : std::nullopt;
    const bool grouped = style_ == TableViewStyle::Grouped;
    // A height from the delegate wins even when it is 0. Without one, a grouped list leaves the
    // default space for an untitled section too, while a plain list leaves none.
    sec.header = headerHeight ? *headerHeight : (headerTitled || grouped ? sectionHeaderHeight_ : 0);
    const long rows = std::max(0L, ds->numberOfRows(*this, s));
    totalRows_ += rows;
    sec.rows.reserve(static_cast<std::size_t>(rows));
    for (long r = 0; r < rows; ++r) {
      auto h = dg ? dg->heightForRow(*this, {s, r}) : std::nullopt;
      sec.rows.push_back(h ? *h : rowHeight_);
    }
    auto footerHeight = dg ? dg->heightForFooter(*this, s) : std::nullopt;
    sec.footer = footerHeight ? *footerHeight : (footerTitled || grouped ? sectionFooterHeight_ : 0);
    // Row tops are running sums, kept in ascending order for the binary searches. A section at 100
    // with a heading of 28 and rows of 44 and 60 gets tops 128 and 172, and a rowsHeight of 104.
    double rowY = sec.top + sec.header;
    sec.rowTops.reserve(sec.rows.size());
    for (double h : sec.rows) {
      sec.rowTops.push_back(rowY);
      rowY += h;
    }
    sec.rowsHeight = rowY - sec.top - sec.header;
    computeSameHeight(sec);
    y += sec.header + sec.rowsHeight + sec.footer;
    sections_.push_back(std::move(sec));
  }
  if (tableFooter_) {
    const Rect f = tableFooter_->frame();
    tableFooter_->setFrame(Rect(0, y, bounds().width(), f.height()));
    y += f.height();
  }
  setContentSize({bounds().width(), y});
  // The old height is only noted here; updateVisible acts on it through clampOffsetAfterShrink.
  if (y < before) shrunkFrom_ = before;
}

// Pulls the offset back when the content got shorter, and returns true if it moved it. In a window
// of 500 without insets, content going from 2000 to 1200 lowers the limit from 1500 to 700: an
// offset of 1400 becomes 700, while 600 and 1550 stay.
bool TableView::clampOffsetAfterShrink() {
  if (!shrunkFrom_) return false;
  const double before = *shrunkFrom_;
  // Cleared before the offset is set, so the pass that the change sets off does not clamp again. A
  // drag in progress also uses the note up.
  shrunkFrom_.reset();
  if (isDragging()) return false;
  const double h = bounds().height();
  const double minY = -contentInset().top;
  const double oldMax = std::max(minY, before + contentInset().bottom - h);
  const double newMax = std::max(minY, contentSize().height + contentInset().bottom - h);
  const double y = contentOffset().y;
  // Only an offset the old content allowed is pulled back; a deliberate pull past the end stays.
  if (y <= newMax || y > oldMax) return false;
  setContentOffset({contentOffset().x, newMax});
  return true;
}

Rect TableView::rectForRow(IndexPath ip) const {
  if (!valid(ip)) return Rect();
  const auto& sec = sections_[static_cast<std::size_t>(ip.section)];
  const auto r = static_cast<std::size_t>(ip.row);
  return Rect(0, sec.rowTops[r], bounds().width(), sec.rows[r]);
}

Rect TableView::rectForHeader(long s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  const auto& sec = sections_[static_cast<std::size_t>(s)];
  return Rect(0, sec.top, bounds().width(), sec.header);
}

Rect TableView::rectForFooter(long s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  const auto& sec = sections_[static_cast<std::size_t>(s)];
  return Rect(0, sec.top + sec.header + sec.rowsHeight, bounds().width(), sec.footer);
}

Rect TableView::rectForSection(long s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  const auto& sec = sections_[static_cast<std::size_t>(s)];
  return Rect(0, sec.top, bounds().width(), sec.header + sec.rowsHeight + sec.footer);
}

// Gives a half-open range of section indexes. With sections at 0 to 300, 300 to 700 and 700 to 900
// and a window from 300 to 700, the result is {1, 2}: merely touching an edge does not count. A
// window without height gives {0, 0}, which makes placeHeaderFooters take every heading and footer
// away.
std::pair<long, long> TableView::sectionsInView() const {
  const double top = contentOffset().y, bottom = top + bounds().height();
  if (bounds().height() <= 0) return {0, 0};
  // Sections follow one another down the content, so both ends are found by halving.
  auto above = [top](const SectionLayout& sec) {
    const double height = sec.header + sec.rowsHeight + sec.footer;
    const double end = sec.top + height;
    return end < top || (end == top && height > 0);
  };
  const auto first = std::partition_point(sections_.begin(), sections_.end(), above);
  const auto last = std::partition_point(first, sections_.end(), [bottom](const SectionLayout& sec) { return sec.top < bottom; });
  return {static_cast<long>(first - sections_.begin()), static_cast<long>(last - sections_.begin())};
}

// The paths come out in ascending order, and updateVisible needs that for its binary search.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  const double top = contentOffset().y, bottom = top + bounds().height();
  if (bounds().height() <= 0) return out;
  const auto [first, last] = sectionsInView();
  for (long s = first; s < last; ++s) {
    const auto& sec = sections_[static_cast<std::size_t>(s)];
    const double rowsTop = sec.top + sec.header;
    if (rowsTop >= bottom) break;
    if (rowsTop + sec.rowsHeight <= top) continue;
    // The first row whose bottom lies below the window's top.
    auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), top);
    // The search stops at the first row starting below the window's top, so the row before it may
    // still reach in. With tops 0, 44, 88 and a window top of 50 it finds index 2 and starts at 1.
    // Rows of zero height are passed over and get no cell.
    std::size_t r = it == sec.rowTops.begin() ? 0 : static_cast<std::size_t>(it - sec.rowTops.begin()) - 1;
    for (; r < sec.rows.size() && sec.rowTops[r] < bottom; ++r) {
      const double h = sec.rows[r];
      if (h > 0 && sec.rowTops[r] + h > top) out.push_back({s, static_cast<long>(r)});
    }
  }
  return out;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> out;
  for (const auto& [ip, cell] : visible_) out.push_back(cell);
  return out;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [ip, c] : visible_) {
    if (c.get() == &cell) return ip;
  }
  return std::nullopt;
}

// The point is in content coordinates, the same as rowTops. In each section the last row starting
// at or above it is tested, so a row of zero height sharing its top with the next is skipped.
// Points on a heading or footer, or past the last row, give no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
  for (long s = 0; s < numberOfSections(); ++s) {
    const auto& sec = sections_[static_cast<std::size_t>(s)];
    auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y);
    if (it == sec.rowTops.begin()) continue;
    const auto r = static_cast<std::size_t>(it - sec.rowTops.begin()) - 1;
    if (p.y < sec.rowTops[r] + sec.rows[r]) return IndexPath{s, static_cast<long>(r)};
  }
  return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(long section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

// Takes a cell off the screen and pools it after the delegate has been told, so that callback
// cannot dequeue the very cell it is about. A cell without an identifier is dropped. The caller
// takes the entry out of visible_.
void TableView::recycle(IndexPath ip, const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  if (auto dg = delegate()) dg->didEndDisplayingCell(*this, *cell, ip);
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath ip) {
  auto ds = dataSource();
  auto cell = ds ? ds->cellForRow(*this, ip) : nullptr;
  if (!cell) {
    logError("table: the data source gave no cell for row [" + std::to_string(ip.section) + ", " + std::to_string(ip.row) + "]");
    cell = std::make_shared<TableViewCell>();
  }
  return cell;
}

namespace {
std::shared_ptr<View> titleView(const std::string& title, double width, double height, bool grouped) {
  auto v = std::make_shared<View>(Rect(0, 0, width, height));
  // Leaves 15 on either side, so a width of 320 gives a label of 290; a table narrower than 30
  // gives 0, not a negative width.
  auto l = std::make_shared<Label>(Rect(15, 0, std::max(0.0, width - 30), height));
  l->setText(title);
  if (grouped) {
    // A grouped list's heading or footnote stands on the list's own grey in small grey words.
    l->setFont(Font::system(13));
    l->setTextColor(Color::rgb255(109, 109, 114));
    l->setNumberOfLines(0);
  } else {
    // A plain list's heading is a band over the rows that scroll under it.
    v->setBackgroundColor(Color::white(0.97));
    l->setFont(Font::boldSystem(14));
    l->setTextColor(Color::white(0.43));
  }
  v->addSubview(l);
  return v;
}
}  // namespace

void TableView::placeHeaderFooters() {
  auto ds = dataSource();
  auto dg = delegate();
  const double top = contentOffset().y, bottom = top + bounds().height();
  // A plain list keeps a section's heading at its top while the section's rows scroll under it;
  // the section's end pushes it up and away. A grouped list's headings scroll with their rows.
  const double pinLine = top + contentInset().top;
  auto pinned = [&](long s, Rect r) {
    if (style_ != TableViewStyle::Plain || r.height() <= 0 || r.y() >= pinLine) return r;
    // For a heading of 28 in a section ending at 500, a pin line of 300 puts it at 300, but a pin
    // line of 490 puts it at 472, so it leaves together with its section.
    const double y = std::min(pinLine, rectForSection(s).maxY() - r.height());
    return Rect(r.x(), std::max(r.y(), y), r.width(), r.height());
  };
  auto place = [&](std::map<long, std::shared_ptr<View>>& slot, long s, Rect r, bool header) {
    if (header) r = pinned(s, r);
    const bool show = r.height() > 0 && r.y() < bottom && r.maxY() > top;
    auto it = slot.find(s);
    // Views that leave the window are dropped, not pooled, and the delegate or data source is
    // asked again when the section returns.
    if (!show) {
      if (it != slot.end()) {
        it->second->removeFromSuperview();
        slot.erase(it);
      }
      return;
    }
    if (it == slot.end()) {
      std::shared_ptr<View> v = dg ? (header ? dg->viewForHeader(*this, s) : dg->viewForFooter(*this, s)) : nullptr;
      if (!v && ds) {
        auto t = header ? ds->titleForHeader(*this, s) : ds->titleForFooter(*this, s);
        if (t) v = titleView(*t, r.width(), r.height(), style_ == TableViewStyle::Grouped);
      }
      // Nothing is stored for a section with neither a view nor a title, so the question is
      // repeated on the next pass.
      if (!v) return;
      it = slot.emplace(s, v).first;
      addSubview(v);
    }
    it->second->setFrame(r);
  };
  // Only sections in view can show a heading or footer; the others placed before are taken away.
  const auto [first, last] = sectionsInView();
  for (long s = first; s < last; ++s) {
    place(headers_, s, rectForHeader(s), true);
    place(footers_, s, rectForFooter(s), false);
  }
  for (auto& slot : {&headers_, &footers_}) {
    for (auto it = slot->begin(); it != slot->end();) {
      if (it->first < first || it->first >= last) {
        it->second->removeFromSuperview();
        it = slot->erase(it);
      } else {
        ++it;
      }
    }
  }
}

// Brings cells, headings and footers in line with the current offset and layout. Making and laying
// out cells can change the offset or trigger layout and so lead back here; updating_ turns such a
// nested call away, because it would alter visible_ in the middle of the walk.
void TableView::updateVisible() {
  if (updating_) return;
  // Scrolling back runs this again through the offset change.
  if (clampOffsetAfterShrink()) return;
  updating_ = true;
  // The callbacks below may release the last outside reference to the table.
  auto keep = shared_from_this();
  const auto rows = indexPathsForVisibleRows();
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!std::binary_search(rows.begin(), rows.end(), it->first)) {
      // Copied out because erasing destroys the entry, and erased first so that the delegate no
      // longer finds the cell in visible_.
      auto [ip, cell] = *it;
      it = visible_.erase(it);
      recycle(ip, cell);
    } else {
      ++it;
    }
  }
  for (const auto& ip : rows) {
    auto it = visible_.find(ip);
    if (it != visible_.end()) {
      it->second->setFrame(rectForRow(ip));
      it->second->layoutIfNeeded();
      continue;
    }
    auto cell = makeCell(ip);
    cell->setFrame(rectForRow(ip));
    cell->setSelected(selected_ == ip);
    cell->setEditing(editing_, false);
    // Cells go in at the back, just in front of any background view, so headings stay above the
    // rows passing under them.
    insertSubview(cell, backgroundView_ ? 1 : 0);
    // Stored before willDisplayCell, so the delegate can already find the cell through cellForRow.
    visible_[ip] = cell;
    // A cell coming into view is laid out afresh, as any view added to a window is: a screen that
    // hands back the same cell after changing its texts sees them placed by their new sizes.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    if (auto dg = delegate()) dg->willDisplayCell(*this, *cell, ip);
  }
  placeHeaderFooters();
  updating_ = false;
}

// Asks for counts and heights again but keeps the cells in view, moving them to their new frames
// without refreshing their content.
void TableView::relayout() {
  computeLayout();
  updateVisible();
}

void TableView::reloadData() { reloadData(nullptr); }

void TableView::reloadData(const std::function<void(TableView&)>& place) {
  // Set first, so a layout pass arriving during the reload does not start another one.
  loaded_ = true;
  // Walks a copy, since recycle calls the delegate, which may change visible_. The recycled cells
  // are in the pool by the time updateVisible asks for new ones.
  for (auto& [ip, cell] : std::map(visible_)) recycle(ip, cell);
  visible_.clear();
  for (auto& slot : {&headers_, &footers_}) {
    for (auto& [s, v] : *slot) v->removeFromSuperview();
    slot->clear();
  }
  // Has to come before place, which then works with the new rows and content size.
  computeLayout();
  if (place) {
    // The offset moves with no cells made on the way: they are made once, below, where they stay.
    updating_ = true;
    place(*this);
    updating_ = false;
  }
  updateVisible();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, TableRowAnimation) {
  if (!loaded_) return reloadData();
  computeLayout();
  for (const auto& ip : rows) {
    auto it = visible_.find(ip);
    // A row out of view has no cell to replace; it gets a fresh one when it scrolls in.
    if (it == visible_.end()) continue;
    auto cell = it->second;
    visible_.erase(it);
    recycle(ip, cell);
  }
  updateVisible();
}

void TableView::reloadSections(const std::set<long>& sections, TableRowAnimation) {
  if (!loaded_) return reloadData();
  computeLayout();
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (sections.count(it->first.section)) {
      auto [ip, cell] = *it;
      it = visible_.erase(it);
      recycle(ip, cell);
    } else {
      ++it;
    }
  }
  for (auto& slot : {&headers_, &footers_}) {
    for (long s : sections) {
      if (auto it = slot->find(s); it != slot->end()) {
        it->second->removeFromSuperview();
        slot->erase(it);
      }
    }
  }
  updateVisible();
}

void TableView::insertRows(const std::vector<IndexPath>& rowsIn, TableRowAnimation) {
  if (!loaded_) return reloadData();
  auto rows = rowsIn;
  // Paths name positions after the insertion, so they must be applied in ascending order. With
  // inserts at 2 and 4, the cell of row 3 moves to 4 and then to 5; the other way round it would
  // stop at 4.
  std::sort(rows.begin(), rows.end());
  std::vector<long> before;
  for (const auto& s : sections_) before.push_back(static_cast<long>(s.rows.size()));
  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  for (auto& [ip, cell] : visible_) {
    IndexPath n = ip;
    for (const auto& ins : rows) {
      if (ins.section == n.section && ins.row <= n.row) ++n.row;
    }
    moved[n] = cell;
  }
  visible_ = std::move(moved);
  if (selected_) {
    for (const auto& ins : rows) {
      if (ins.section == selected_->section && ins.row <= selected_->row) ++selected_->row;
    }
  }
  computeLayout();
  for (std::size_t s = 0; s < before.size() && s < sections_.size(); ++s) {
    const long added = std::count_if(rows.begin(), rows.end(), [&](const IndexPath& p) { return p.section == static_cast<long>(s); });
    // The data source must already hold the new rows: 5 rows with 2 inserted have to be 7 now.
    // Otherwise the moved cells cannot be trusted to match their rows, and everything is reloaded.
    if (static_cast<long>(sections_[s].rows.size()) != before[s] + added) {
      logError("table: section " + std::to_string(s) + " has " + std::to_string(sections_[s].rows.size()) +
               " rows after inserting " + std::to_string(added) + " into " + std::to_string(before[s]) + "; reloading all");
      return reloadData();
    }
  }
  updateVisible();
}

void TableView::deleteRows(const std::vector<IndexPath>& rowsIn, TableRowAnimation) {
  if (!loaded_) return reloadData();
  auto rows = rowsIn;
  std::sort(rows.begin(), rows.end());
  std::vector<long> before;
  for (const auto& s : sections_) before.push_back(static_cast<long>(s.rows.size()));
  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  for (auto& [ip, cell] : std::map(visible_)) {
    if (std::binary_search(rows.begin(), rows.end(), ip)) {
      recycle(ip, cell);
      continue;
    }
    IndexPath n = ip;
    // Paths name positions before the deletion, so each cell moves up by the number of deleted
    // rows above it in its section: deleting 1 and 3 takes row 4 to 2.
    n.row -= std::count_if(rows.begin(), rows.end(), [&](const IndexPath& p) { return p.section == ip.section && p.row < ip.row; });
    moved[n] = cell;
  }
  visible_ = std::move(moved);
  if (selected_ && std::binary_search(rows.begin(), rows.end(), *selected_)) selected_.reset();
  computeLayout();
  for (std::size_t s = 0; s < before.size() && s < sections_.size(); ++s) {
    const long removed = std::count_if(rows.begin(), rows.end(), [&](const IndexPath& p) { return p.section == static_cast<long>(s); });
    if (static_cast<long>(sections_[s].rows.size()) != before[s] - removed) {
      logError("table: section " + std::to_string(s) + " has " + std::to_string(sections_[s].rows.size()) +
               " rows after deleting " + std::to_string(removed) + " of " + std::to_string(before[s]) + "; reloading all");
      return reloadData();
    }
  }
  updateVisible();
}

void TableView::moveRow(IndexPath from, IndexPath to) {
  auto ds = dataSource();
  // The short way needs a move within one section and a data source with an unchanged row count;
  // anything else is a full reload.
  if (!loaded_ || !ds || from.section != to.section || !valid(from) || !valid(to) ||
      ds->numberOfRows(*this, to.section) != numberOfRows(to.section))
    return reloadData();
  auto& sec = sections_[static_cast<std::size_t>(to.section)];
  const auto lo = static_cast<std::size_t>(std::min(from.row, to.row));
  const auto hi = static_cast<std::size_t>(std::max(from.row, to.row));
  auto dg = delegate();
  // Asked at the new position, as the data source is expected to have moved the row already.
  const auto asked = dg ? dg->heightForRow(*this, to) : std::nullopt;
  const double height = asked ? *asked : rowHeight_;
  // Rows of one height keep their places: the layout stays as it is.
  if (lo < sec.sameHeightFrom || height != sec.rows.back()) {
    if (height != sec.rows[static_cast<std::size_t>(from.row)]) return reloadData();
    auto first = sec.rows.begin() + static_cast<std::ptrdiff_t>(lo);
    auto last = sec.rows.begin() + static_cast<std::ptrdiff_t>(hi) + 1;
    // Carries the moved height to its new place and shifts those between by one. Moving row 0 to 2
    // turns 60, 44, 44, 44 into 44, 44, 60, 44. The sum up to hi is unchanged, so tops after hi
    // stay valid.
    std::rotate(first, from.row < to.row ? first + 1 : last - 1, last);
    for (std::size_t r = lo + 1; r <= hi; ++r) sec.rowTops[r] = sec.rowTops[r - 1] + sec.rows[r - 1];
    computeSameHeight(sec);
  }
  // Rows between the two places close the gap: moving 1 to 3 takes rows 2 and 3 to 1 and 2. The
  // moved row's own cell is recycled, and updateVisible makes a new one if its new place is in
  // view.
  const long step = from.row < to.row ? -1 : 1;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  for (auto& [ip, cell] : std::map(visible_)) {
    if (ip == from) {
      recycle(ip, cell);
      continue;
    }
    IndexPath n = ip;
    if (ip.section == to.section && static_cast<std::size_t>(ip.row) >= lo && static_cast<std::size_t>(ip.row) <= hi) n.row += step;
    moved[n] = cell;
  }
  visible_ = std::move(moved);
  if (selected_ && *selected_ == from) {
    selected_ = to;
  } else if (selected_ && selected_->section == to.section && static_cast<std::size_t>(selected_->row) >= lo &&
             static_cast<std::size_t>(selected_->row) <= hi) {
    selected_->row += step;
  }
  updateVisible();
}

// Section edits rekey nothing; the given set is ignored and the whole table is rebuilt.
void TableView::insertSections(const std::set<long>&, TableRowAnimation) { reloadData(); }

void TableView::deleteSections(const std::set<long>&, TableRowAnimation) { reloadData(); }

void TableView::scrollToRow(IndexPath ip, TableScrollPosition position, bool animated) {
  if (!valid(ip)) return;
  const Rect r = rectForRow(ip);
  const double h = bounds().height();
  // The rows are placed in the part the insets leave in view (below a bar over the table).
  const EdgeInsets inset = contentInset();
  double y = contentOffset().y;
  switch (position) {
    case TableScrollPosition::Top: y = r.y() - inset.top; break;
    // Centres the row in the uncovered part. With a height of 600, a top inset of 64 and a row
    // middle at 1000, y is 668, which leaves 732 to 1268 in view.
    case TableScrollPosition::Middle: y = r.midY() - (h + inset.top - inset.bottom) * 0.5; break;
    case TableScrollPosition::Bottom: y = r.maxY() - h + inset.bottom; break;
    case TableScrollPosition::None:
      if (r.y() < y + inset.top) y = r.y() - inset.top;
      else if (r.maxY() > y + h - inset.bottom) y = r.maxY() - h + inset.bottom;
      break;
  }
  const double minY = -inset.top;
  // Never below minY, so the bounds passed to clamp stay in order when the content is shorter than
  // the window.
  const double maxY = std::max(minY, contentSize().height + inset.bottom - h);
  y = std::clamp(y, minY, maxY);
  if (y != contentOffset().y) setContentOffset({contentOffset().x, y}, animated);
}

void TableView::selectRow(std::optional<IndexPath> ip, bool, TableScrollPosition position) {
  if (selected_) {
    if (auto c = cellForRow(*selected_)) c->setSelected(false);
  }
  // Set before scrolling, so a cell made on the way already comes up selected. A missing or
  // invalid path just clears the selection. The delegate is not told here; tapRow does that.
  selected_ = ip && valid(*ip) ? ip : std::nullopt;
  if (!selected_) return;
  if (position != TableScrollPosition::None) scrollToRow(*selected_, position);
  if (auto c = cellForRow(*selected_)) c->setSelected(true);
}

void TableView::deselectRow(IndexPath ip, bool) {
  if (selected_ != ip) return;
  selected_.reset();
  if (auto c = cellForRow(ip)) c->setSelected(false);
}

void TableView::setEditing(bool editing, bool animated) {
  // Remembered for cells made later, which take it over in updateVisible.
  editing_ = editing;
  for (const auto& [ip, cell] : visible_) cell->setEditing(editing, animated);
}

bool TableView::tapRow(IndexPath ip) {
  if (!allowsSelection_ || !valid(ip) || !takesTouchesInTree()) return false;
  auto keep = shared_from_this();
  scrollToRow(ip, TableScrollPosition::None);
  // A copy, because deselectRow clears selected_ before the old row is reported. Tapping the
  // selected row again reports a selection but no deselection.
  const auto old = selected_;
  if (old && *old != ip) {
    deselectRow(*old);
    if (auto dg = delegate()) dg->didDeselectRow(*this, *old);
  }
  selectRow(ip);
  if (auto dg = delegate()) dg->didSelectRow(*this, ip);
  return true;
}

std::string TableView::deleteButtonTitle(IndexPath ip) {
  if (auto dg = delegate()) {
    if (auto t = dg->titleForDeleteConfirmation(*this, ip)) return *t;
  }
  return Application::shared().prefersChinese() ? Bundle::localizedString(kDeleteTitle) : kDeleteTitle;
}

// Gives nothing for a row the data source does not let be edited. Actions from the delegate
// replace the built-in delete, which is offered when the editing style is Delete or not stated.
std::vector<TableViewRowAction> TableView::swipeActions(IndexPath ip) {
  auto ds = dataSource();
  if (!valid(ip) || !ds || !ds->canEditRow(*this, ip)) return {};
  auto dg = delegate();
  if (dg) {
    auto actions = dg->editActionsForRow(*this, ip);
    if (!actions.empty()) return actions;
  }
  const auto style = (dg ? dg->editingStyleForRow(*this, ip) : std::nullopt).value_or(CellEditingStyle::Delete);
  if (style != CellEditingStyle::Delete) return {};
  // Weak, so an action kept by someone else neither holds the table nor runs once it is gone.
  std::weak_ptr<View> weakSelf = weak_from_this();
  TableViewRowAction del;
  del.style = TableViewRowAction::Style::Destructive;
  del.title = deleteButtonTitle(ip);
  del.handler = [weakSelf](const TableViewRowAction&, IndexPath at) {
    auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
    if (!self) return;
    if (auto ds = self->dataSource()) ds->commitEditingStyle(*self, CellEditingStyle::Delete, at);
  };
  return {del};
}

// Builds the actions afresh and runs the first with this title. The result says whether one
// matched, even if it had no handler.
bool TableView::tapSwipeAction(IndexPath ip, const std::string& title) {
  for (const auto& a : swipeActions(ip)) {
    if (a.title == title) {
      auto keep = shared_from_this();
      if (a.handler) a.handler(a, ip);
      return true;
    }
  }
  return false;
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(v);
  if (tableHeader_) {
    tableHeader_->setFrame(Rect(0, 0, bounds().width(), tableHeader_->frame().height()));
    addSubview(tableHeader_);
  }
  if (loaded_) relayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(v);
  // Its frame is set by computeLayout, since its place depends on the rows above it.
  if (tableFooter_) addSubview(tableFooter_);
  if (loaded_) relayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(Rect(Point{}, bounds().size));
    // updateVisible counts on index 0 being the background when it inserts cells at 1.
    insertSubview(backgroundView_, 0);
  }
}

void TableView::setFrame(Rect frame) {
  ScrollView::setFrame(frame);
  // The width enters every row's frame and heights may depend on it, so the layout is measured
  // again.
  if (loaded_) relayout();
}

void TableView::layoutSubviews() {
  // The first layout pass loads a table that nobody has reloaded yet.
  if (!loaded_) reloadData();
  else updateVisible();
}

void TableView::boundsOriginDidChange() {
  ScrollView::boundsOriginDidChange();
  // Changes of offset arrive here, which is how scrolling brings in new cells and retires old
  // ones.
  if (loaded_) updateVisible();
}

}  // namespace platform
