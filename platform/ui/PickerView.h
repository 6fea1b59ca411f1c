#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"

namespace platform {

// One column of a wheel at rest: its width and the title chosen in it (none shows nothing).
struct WheelColumn {
  double width = 0;
  std::optional<std::string> title;
};
// Wheels at rest as a person sees them: each column's title, system 21 in black, centred in its
// column, the columns side by side 5 points apart and centred as a group, in a band one row high
// in the vertical middle between two grey hairlines.
void drawWheelColumns(Canvas& canvas, Rect bounds, const std::vector<WheelColumn>& columns, double rowHeight);

// Wheels of rows. The program's selectRow() reports nothing; a person's spin (spinToRow)
// reports the row to the delegate. Selections are clamped to the rows there are.
class PickerView : public View {
 public:
  explicit PickerView(Rect frame = Rect(0, 0, 320, 216)) : View(frame) {}

  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PickerViewDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); }

  long numberOfComponents() const;
  long numberOfRows(long component) const;
  std::optional<std::string> titleForRow(long row, long component) const;
  void reloadAllComponents();
  void reloadComponent(long component);
  void selectRow(long row, long component, bool animated = false);
  // -1 when the component has no rows.
  long selectedRow(long component) const;
  bool spinToRow(long row, long component);

  // The wheels at rest: each column's chosen title in the middle band between two hairlines.
  void draw(Canvas& canvas) const override;

 private:
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<long> selected_;
};

}  // namespace platform
