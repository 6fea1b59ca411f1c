#include "platform/ui/PickerView.h"

#include <algorithm>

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

}  // namespace platform
