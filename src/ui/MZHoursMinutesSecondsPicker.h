#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PickerView.h"

// Hours, minutes and seconds wheels whose titles carry the signs 时, 分 and 秒; set from such a
// text ("08时30分15秒") and read back in the same form.
class MZHoursMinutesSecondsPicker : public platform::PickerView,
                                    public platform::PickerViewDataSource,
                                    public platform::PickerViewDelegate {
 public:
  static constexpr double kComponentWidth = 70;
  // The lists repeat their titles 60 times and open in their middle (30 cycles in).
  static constexpr long kHourMiddle = 720;
  static constexpr long kMinuteMiddle = 1800;

  using PickerView::PickerView;
  using PickerView::numberOfComponents;
  using PickerView::numberOfRows;
  using PickerView::titleForRow;

  // As laid out by the screen's interface file: fills the lists and serves itself.
  static std::shared_ptr<MZHoursMinutesSecondsPicker> initWithCoder(platform::Rect frame = platform::Rect(0, 0, 320, 216));
  void initDataSourse();
  // Reads the two characters before each sign as a number; a sign that is missing reads as 0,
  // and with fewer than two characters before a sign the ones there are read.
  void initTime(const std::optional<std::string>& text);
  std::string selectTime() const;

  const std::vector<std::string>& hoursArray() const { return hoursArray_; }
  const std::vector<std::string>& minsArray() const { return minsArray_; }
  const std::vector<std::string>& secArray() const { return secArray_; }

  long numberOfComponents(platform::PickerView&) override { return 3; }
  long numberOfRows(platform::PickerView&, long component) override;
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;
  std::optional<double> widthForComponent(platform::PickerView&, long component) override;

 private:
  const std::vector<std::string>* list(long component) const;

  std::vector<std::string> hoursArray_;
  std::vector<std::string> minsArray_;
  std::vector<std::string> secArray_;
};
