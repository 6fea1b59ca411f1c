/*
 * Keeps one chosen row per column and paints the wheels at rest. Column and row counts are asked
 * of the data source on every call, not stored; only the chosen rows are kept, so they are clamped
 * when a column is reloaded or selected. Const methods cast constness away because the data source
 * and delegate take a mutable picker.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace platform {

long PickerView::numberOfComponents() const {
  auto ds = dataSource();
  return ds ? std::max(0L, ds->numberOfComponents(const_cast<PickerView&>(*this))) : 0;
}

long PickerView::numberOfRows(long component) const {
  auto ds = dataSource();
  if (!ds || component < 0 || component >= numberOfComponents()) return 0;
  return std::max(0L, ds->numberOfRows(const_cast<PickerView&>(*this), component));
}

std::optional<std::string> PickerView::titleForRow(long row, long component) const {
  auto d = delegate();
  // An unknown component counts zero rows, so this test covers a bad column too.
  if (!d || row < 0 || row >= numberOfRows(component)) return std::nullopt;
  return d->titleForRow(const_cast<PickerView&>(*this), row, component);
}

void PickerView::reloadAllComponents() {
  const long n = numberOfComponents();
  // Columns that remain keep their row, and new ones start at row 0.
  selected_.resize(static_cast<std::size_t>(n), 0);
  for (long c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(long component) {
  if (component < 0 || component >= numberOfComponents()) return;
  // A column may be reloaded before any full reload has sized the list.
  if (static_cast<long>(selected_.size()) <= component) selected_.resize(static_cast<std::size_t>(component) + 1, 0);
  const long rows = numberOfRows(component);
  auto& s = selected_[static_cast<std::size_t>(component)];
  // Zero rows are handled apart because std::clamp needs low <= high. With 5 rows left, a stored 7
  // becomes 4.
  s = rows == 0 ? 0 : std::clamp(s, 0L, rows - 1);
}

void PickerView::selectRow(long row, long component, bool) {
  if (component < 0 || component >= numberOfComponents()) return;
  if (static_cast<long>(selected_.size()) <= component) selected_.resize(static_cast<std::size_t>(component) + 1, 0);
  const long rows = numberOfRows(component);
  selected_[static_cast<std::size_t>(component)] = rows == 0 ? 0 : std::clamp(row, 0L, rows - 1);
}

long PickerView::selectedRow(long component) const {
  // A negative component also has zero rows, so it leaves here before it could be used as an
  // index.
  if (numberOfRows(component) == 0) return -1;
  return component < static_cast<long>(selected_.size()) ? selected_[static_cast<std::size_t>(component)] : 0;
}

bool PickerView::spinToRow(long row, long component) {
  // An out-of-range spin is refused rather than clamped, unlike selectRow.
  if (!takesTouchesInTree() || row < 0 || row >= numberOfRows(component)) return false;
  selectRow(row, component);
  if (auto d = delegate()) d->didSelectRow(*this, row, component);
  return true;
}

void drawWheelColumns(Canvas& canvas, Rect bounds, const std::vector<WheelColumn>& columns, double rowHeight) {
  if (columns.empty()) return;
  constexpr double kGap = 5;
  // The early return keeps size() - 1 from wrapping. Three columns of 100 total 310, so in a width
  // of 320 they start at x = 5.
  double total = kGap * static_cast<double>(columns.size() - 1);
  for (const auto& c : columns) total += c.width;
  const Rect band(bounds.x(), bounds.midY() - rowHeight / 2, bounds.width(), rowHeight);
  const Color line = Color::white(0.8);
  canvas.fillRect(Rect(band.x(), band.y(), band.width(), 0.5), line);
  canvas.fillRect(Rect(band.x(), band.maxY() - 0.5, band.width(), 0.5), line);
  const Font font = Font::system(21);
  double x = bounds.x() + (bounds.width() - total) / 2;
  for (const auto& c : columns) {
    if (c.title) canvas.drawText(*c.title, Rect(x, band.y(), c.width, rowHeight), font, Color::black(), TextAlignment::Center, 1);
    x += c.width + kGap;
  }
}

void PickerView::draw(Canvas& canvas) const {
  const long n = numberOfComponents();
  if (n == 0) return;
  auto d = delegate();
  auto& self = const_cast<PickerView&>(*this);
  const Rect b = bounds();
  // The delegate's widths, or even shares of the width where it names none.
  const double share = std::max(0.0, (b.width() - 5 * static_cast<double>(n - 1)) / static_cast<double>(n));
  std::vector<WheelColumn> columns;
  double rowHeight = 32;
  for (long c = 0; c < n; ++c) {
    const long row = selectedRow(c);
    columns.push_back({d ? d->widthForComponent(self, c).value_or(share) : share,
                       row >= 0 ? titleForRow(row, c) : std::nullopt});
    // One band crosses all the columns, so the first column's height serves for all.
    if (d && c == 0) rowHeight = d->rowHeightForComponent(self, c).value_or(rowHeight);
  }
  drawWheelColumns(canvas, b, columns, rowHeight);
}

}  // namespace platform
