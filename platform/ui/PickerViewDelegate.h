/*
 * Optional answers and notices for a picker: each method has a default, so a delegate overrides
 * what it needs.
 */
#pragma once

#include <optional>
#include <string>

namespace platform {

class PickerView;

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::optional<std::string> titleForRow(PickerView&, long row, long component) {
    (void)row;
    (void)component;
    return std::nullopt;
  }
  virtual void didSelectRow(PickerView&, long row, long component) {
    (void)row;
    (void)component;
  }
  // Nothing gives the column an even share of the width.
  virtual std::optional<double> widthForComponent(PickerView&, long component) {
    (void)component;
    return std::nullopt;
  }
  // Asked for column 0 when drawing; nothing leaves 32 points.
  virtual std::optional<double> rowHeightForComponent(PickerView&, long component) {
    (void)component;
    return std::nullopt;
  }
};

}  // namespace platform
