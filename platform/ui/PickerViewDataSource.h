/*
 * Supplies the picker's column and row counts, which it asks for again at each use.
 */
#pragma once

namespace platform {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual long numberOfComponents(PickerView&) = 0;
  virtual long numberOfRows(PickerView&, long component) = 0;
};

}  // namespace platform
