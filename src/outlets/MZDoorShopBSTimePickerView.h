#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PickerView.h"

// Hour and minute wheels of a business-hours time. Both lists repeat their titles many times and
// every time set selects rows in the middle, so either wheel turns a long way both ways.
class MZDoorShopBSTimePickerView : public platform::PickerView,
                                   public platform::PickerViewDataSource,
                                   public platform::PickerViewDelegate {
 public:
  static constexpr long kHourRepeats = 24;
  static constexpr long kMinuteRepeats = 500;
  static constexpr long kMiddleHourRow = 288;
  static constexpr long kMiddleMinuteRow = 1000;
  static constexpr double kComponentWidth = 70;

  static std::shared_ptr<MZDoorShopBSTimePickerView> make(platform::Rect frame);
  explicit MZDoorShopBSTimePickerView(platform::Rect frame) : platform::PickerView(frame) {}

  void initDataSource();
  // "HH:mm", or nothing for 00:00. A text of another form (only server data) shows 00:00.
  void initTime(const std::optional<std::string>& time);
  // What the wheels show, "HH:mm".
  std::string selectTime() const;

  long numberOfComponents(platform::PickerView&) override { return 2; }
  long numberOfRows(platform::PickerView&, long component) override;
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;
  std::optional<double> widthForComponent(platform::PickerView&, long) override { return kComponentWidth; }

  std::vector<std::string> hoursArray;
  std::vector<std::string> minsArray;
};
