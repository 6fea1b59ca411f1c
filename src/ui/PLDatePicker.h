#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

// A bottom sheet over the whole window with a tool bar (cancel, title, OK) and three wheels: a
// day of the five years around this one, an hour and a minute. OK hands "yyyy-MM-dd HH:mm".
class PLDatePicker : public platform::View, public platform::PickerViewDataSource, public platform::PickerViewDelegate {
 public:
  using ComfirmBlock = std::function<void(const std::string&)>;
  static constexpr long kToolBarTag = 110011;
  static constexpr double kToolBarHeight = 36;
  static constexpr double kPickerHeight = 180;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr const char* kDefaultTitle = "请选择时间";
  // The hour and minute wheels repeat their values so they turn as if endless; they open on a
  // cycle boundary in their middle.
  static constexpr long kHourRows = 240000;
  static constexpr long kMinuteRows = 600000;
  static constexpr long kHourMiddle = 120000;
  static constexpr long kMinuteMiddle = 300000;

  using View::View;

  // An absent or empty preset means now. A preset that does not read as "yyyy-MM-dd HH:mm" also
  // opens on now; a day outside the five years opens the day wheel on today.
  static std::shared_ptr<PLDatePicker> initWithTitle(const std::string& title, const std::string& selectedDate,
                                                     ComfirmBlock comfirm);
  static std::shared_ptr<PLDatePicker> initWithSelectedDate(const std::string& selectedDate, ComfirmBlock comfirm);

  void showInView();
  void cancelAction();
  void okAction();

  const std::string& title() const { return title_; }
  const std::vector<std::string>& dateArray() const { return dateArray_; }
  std::shared_ptr<platform::PickerView> pickerView() const { return pickerView_; }
  std::shared_ptr<platform::View> toolBar() const { return toolBar_; }
  const ComfirmBlock& comfirmBlock() const { return comfirmBlock_; }

  // The day texts "%d-%02d-%02d" of the years around `year`, two before to two after.
  static std::vector<std::string> daysAround(int year);

  long numberOfComponents(platform::PickerView&) override { return 3; }
  long numberOfRows(platform::PickerView&, long component) override;
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;
  std::optional<double> widthForComponent(platform::PickerView&, long component) override;

 private:
  static std::shared_ptr<PLDatePicker> build(const std::string& title, const std::string& selectedDate,
                                             ComfirmBlock comfirm);
  void selectPreset(const std::string& selectedDate);

  std::string title_;
  std::vector<std::string> dateArray_;
  std::shared_ptr<platform::PickerView> pickerView_;
  std::shared_ptr<platform::View> toolBar_;
  ComfirmBlock comfirmBlock_;
};
