#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZHoursMinutesSecondsPicker.h"
#include "ui/PLSTableViewModel.h"

// The day and time of day a goods item goes on sale: a date wheel from today on and an hours,
// minutes and seconds wheel. Confirm hands the moment back; leaving after moving a wheel asks first.
class MZSellingTimeController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CreateProduct";
  static constexpr const char* kIdentifier = "SellingTime";
  static constexpr const char* kMidnight = "00时00分00秒";
  static constexpr const char* kLeaveQuestion = "确定放弃设置开始出售时间设置？";

  std::optional<platform::TimePoint> sellingDate;
  std::function<void(platform::TimePoint)> SellingTimeBlcok;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::DatePicker> datePicker;
  std::shared_ptr<MZHoursMinutesSecondsPicker> timePicker;
  std::shared_ptr<platform::Button> confirmBtn;
  std::optional<std::string> date;
  std::optional<std::string> time;

  void viewDidLoad() override;
  void confirmClick();
  void backClick();

  void separateSellingDate(platform::TimePoint sellingDate);
  static std::optional<platform::TimePoint> combineSellingDateWithDate(const std::string& day, const std::string& time);

 private:
  void initUI();
  std::string wheelDay() const;
};
