#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform {

enum class TableViewStyle { Plain, Grouped };
enum class TableRowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
enum class TableScrollPosition { None, Top, Middle, Bottom };
enum class TableSeparatorStyle { None, SingleLine };

// Rows from a data source, laid out top to bottom: the table header view, then per section its
// header, rows and footer, then the table footer view. Only rows that intersect the visible
// window (content offset to offset + height) have cells; cells that leave it go back to the
// reuse pool of their identifier. Header height: the delegate's answer, else sectionHeaderHeight
// when the section has a title or the table is grouped, else 0 (footers alike): a grouped table
// sets its sections apart even when the screen gives no heights. Row height: the delegate's, else
// rowHeight.
class TableView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
  using HeaderFooterFactory = std::function<std::shared_ptr<View>(const std::string& reuseIdentifier)>;

  // A grouped table's header and footer height unless the screen sets its own, as the phone's.
  static constexpr double kGroupedSectionGap = 18;

  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain)
      : ScrollView(frame),
        style_(style),
        sectionHeaderHeight_(style == TableViewStyle::Grouped ? kGroupedSectionGap : 22),
        sectionFooterHeight_(style == TableViewStyle::Grouped ? kGroupedSectionGap : 22) {
    // A grouped table's sections of white rows stand on the system's grey, as the phone's do; a
    // screen that gives the table a colour of its own keeps it.
    if (style == TableViewStyle::Grouped) setBackgroundColor(groupedBackgroundColor());
  }

  static Color groupedBackgroundColor() { return Color::rgb255(239, 239, 244); }

  TableViewStyle style() const { return style_; }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> d) {
    delegate_ = d;
    setScrollDelegate(std::move(d));
  }

  // --- cells
  void registerCell(const std::string& identifier, CellFactory factory);
  void registerCell(const std::string& identifier, CellStyle style);
  // A pooled cell (prepared for reuse), else a new one from a registered factory, else null.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  // Never null: an identifier nobody registered is logged and gets a default cell. The cell comes
  // sized to the row at `indexPath` (its height, the table's width).
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
  void registerHeaderFooter(const std::string& identifier, HeaderFooterFactory factory);
  std::shared_ptr<View> dequeueReusableHeaderFooterView(const std::string& identifier);

  // --- data
  void reloadData();
  // As reloadData, with `place` setting the offset (scrollToRow, setContentOffset) once the rows are
  // measured and before the cells in view are made, so they are made once, where they will be seen.
  void reloadData(const std::function<void(TableView&)>& place);
  void reloadRows(const std::vector<IndexPath>& rows, TableRowAnimation animation = TableRowAnimation::None);
  void reloadSections(const std::set<long>& sections, TableRowAnimation animation = TableRowAnimation::None);
  void insertRows(const std::vector<IndexPath>& rows, TableRowAnimation animation = TableRowAnimation::None);
  void deleteRows(const std::vector<IndexPath>& rows, TableRowAnimation animation = TableRowAnimation::None);
  // One row moved within its section (`from` as it was, `to` as the data source has it now) and
  // its content changed: the rows between shift by one, only the moved row's cell is made again,
  // and where the rows around keep one height no other height is asked.
  void moveRow(IndexPath from, IndexPath to);
  void insertSections(const std::set<long>& sections, TableRowAnimation animation = TableRowAnimation::None);
  void deleteSections(const std::set<long>& sections, TableRowAnimation animation = TableRowAnimation::None);
  void beginUpdates() {}
  void endUpdates() { relayout(); }
  long numberOfSections() const { return static_cast<long>(sections_.size()); }
  long numberOfRows(long section) const;
  // Rows of every section together, as the last layout counted them.
  long numberOfRowsInAllSections() const { return totalRows_; }
  // The sections whose heading or footer the data source titled at the last layout, in order.
  const std::vector<long>& sectionsWithTitles() const { return titled_; }

  // --- geometry and visibility
  Rect rectForRow(IndexPath indexPath) const;
  Rect rectForHeader(long section) const;
  Rect rectForFooter(long section) const;
  Rect rectForSection(long section) const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  // The sections [first, last) whose heading, rows or footer lie in the window (an empty section
  // on its edge or inside it included); none when the table has no height.
  std::pair<long, long> sectionsInView() const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  // Only visible rows have cells.
  std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
  std::shared_ptr<View> headerViewForSection(long section) const;
  void scrollToRow(IndexPath indexPath, TableScrollPosition position, bool animated = false);

  // --- selection and editing
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRow(std::optional<IndexPath> indexPath, bool animated = false, TableScrollPosition position = TableScrollPosition::None);
  void deselectRow(IndexPath indexPath, bool animated = false);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  // A person's tap on a row: brings it into view, selects it and tells the delegate.
  bool tapRow(IndexPath indexPath);
  // A person's swipe: the row actions the delegate offers (the delete button when none).
  std::vector<TableViewRowAction> swipeActions(IndexPath indexPath);
  // A person's tap on a swipe action by its title; the delete button commits a delete.
  bool tapSwipeAction(IndexPath indexPath, const std::string& title);
  static constexpr const char* kDeleteTitle = "Delete";  // in the bundle's words on a Chinese system
  std::string deleteButtonTitle(IndexPath indexPath);

  // --- looks
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
  std::shared_ptr<View> tableHeaderView() const { return tableHeader_; }
  void setTableHeaderView(std::shared_ptr<View> v);
  std::shared_ptr<View> tableFooterView() const { return tableFooter_; }
  void setTableFooterView(std::shared_ptr<View> v);
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  TableSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableSeparatorStyle s) { separatorStyle_ = s; }
  std::optional<Color> separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<Color> c) { separatorColor_ = c; }
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets i) { separatorInset_ = i; }
  EdgeInsets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(EdgeInsets i) { layoutMargins_ = i; }

  void setFrame(Rect frame) override;
  void layoutSubviews() override;

 protected:
  void boundsOriginDidChange() override;

 private:
  struct SectionLayout {
    double top = 0;
    double header = 0;
    double footer = 0;
    std::vector<double> rows;
    // Top of each row, so lookups by position need no sums.
    std::vector<double> rowTops;
    double rowsHeight = 0;
    // The first row from which every row to the end has the same height.
    std::size_t sameHeightFrom = 0;
  };
  // Recomputes heights and content size, then the visible cells.
  void relayout();
  void computeLayout();
  static void computeSameHeight(SectionLayout& section);
  void updateVisible();
  // After the content shrank, an offset past its new end scrolls back to the end, as the
  // phone's table does; answers whether it moved.
  bool clampOffsetAfterShrink();
  void recycle(IndexPath ip, const std::shared_ptr<TableViewCell>& cell);
  std::shared_ptr<TableViewCell> makeCell(IndexPath ip);
  void placeHeaderFooters();
  bool valid(IndexPath ip) const;

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::map<std::string, HeaderFooterFactory> headerFactories_;
  std::vector<SectionLayout> sections_;
  long totalRows_ = 0;
  std::vector<long> titled_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<long, std::shared_ptr<View>> headers_;
  std::map<long, std::shared_ptr<View>> footers_;
  bool loaded_ = false;
  bool updating_ = false;
  // The content height before the last layout shrank it, until the offset has been checked.
  std::optional<double> shrunkFrom_;
  std::optional<IndexPath> selected_;
  bool allowsSelection_ = true;
  bool editing_ = false;
  double rowHeight_ = 44;
  double sectionHeaderHeight_ = 22;
  double sectionFooterHeight_ = 22;
  std::shared_ptr<View> tableHeader_;
  std::shared_ptr<View> tableFooter_;
  std::shared_ptr<View> backgroundView_;
  TableSeparatorStyle separatorStyle_ = TableSeparatorStyle::SingleLine;
  std::optional<Color> separatorColor_;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  EdgeInsets layoutMargins_{8, 8, 8, 8};
};

}  // namespace platform
