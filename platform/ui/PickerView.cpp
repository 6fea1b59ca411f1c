#include "platform/ui/PickerView.h"

#include <algorithm>
#include <numeric>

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
  if (!d || row < 0 || row >= numberOfRows(component)) return std::nullopt;
  return d->titleForRow(const_cast<PickerView&>(*this), row, component);
}

void PickerView::reloadAllComponents() {
  const long n = numberOfComponents();
  selected_.resize(static_cast<std::size_t>(n), 0);
  for (long c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(long component) {
  if (component < 0 || component >= numberOfComponents()) return;
  if (static_cast<long>(selected_.size()) <= component) selected_.resize(static_cast<std::size_t>(component) + 1, 0);
  const long rows = numberOfRows(component);
  auto& s = selected_[static_cast<std::size_t>(component)];
  s = rows == 0 ? 0 : std::clamp(s, 0L, rows - 1);
}

void PickerView::selectRow(long row, long component, bool) {
  if (component < 0 || component >= numberOfComponents()) return;
  if (static_cast<long>(selected_.size()) <= component) selected_.resize(static_cast<std::size_t>(component) + 1, 0);
  const long rows = numberOfRows(component);
  selected_[static_cast<std::size_t>(component)] = rows == 0 ? 0 : std::clamp(row, 0L, rows - 1);
}

long PickerView::selectedRow(long component) const {
  if (numberOfRows(component) == 0) return -1;
  return component < static_cast<long>(selected_.size()) ? selected_[static_cast<std::size_t>(component)] : 0;
}

bool PickerView::spinToRow(long row, long component) {
  if (!takesTouchesInTree() || row < 0 || row >= numberOfRows(component)) return false;
  selectRow(row, component);
  if (auto d = delegate()) d->didSelectRow(*this, row, component);
  return true;
}

void PickerView::draw(Canvas& canvas) const {
  const long n = numberOfComponents();
  if (n == 0) return;
  auto d = delegate();
  auto& self = const_cast<PickerView&>(*this);
  const Rect b = bounds();
  // Columns of the delegate's widths (an even share where it names none), side by side with a
  // small gap, centred as a group; the band is one row high, in the vertical middle.
  constexpr double kGap = 5;
  const double share = std::max(0.0, (b.width() - kGap * static_cast<double>(n - 1)) / static_cast<double>(n));
  std::vector<double> widths;
  double rowHeight = 32;
  for (long c = 0; c < n; ++c) {
    widths.push_back(d ? d->widthForComponent(self, c).value_or(share) : share);
    if (d && c == 0) rowHeight = d->rowHeightForComponent(self, c).value_or(rowHeight);
  }
  const double total = std::accumulate(widths.begin(), widths.end(), 0.0) + kGap * static_cast<double>(n - 1);
  const Rect band(b.x(), b.midY() - rowHeight / 2, b.width(), rowHeight);
  const Color line = Color::white(0.8);
  canvas.fillRect(Rect(band.x(), band.y(), band.width(), 0.5), line);
  canvas.fillRect(Rect(band.x(), band.maxY() - 0.5, band.width(), 0.5), line);
  const Font font = Font::system(21);
  double x = b.x() + (b.width() - total) / 2;
  for (long c = 0; c < n; ++c) {
    const double w = widths[static_cast<std::size_t>(c)];
    const long row = selectedRow(c);
    if (row >= 0) {
      if (auto title = titleForRow(row, c)) {
        canvas.drawText(*title, Rect(x, band.y(), w, rowHeight), font, Color::black(), TextAlignment::Center, 1);
      }
    }
    x += w + kGap;
  }
}

}  // namespace platform
