/*
 * Builds a date and time sheet whose bar and wheels start below the screen edge, slides them up,
 * and reports the chosen rows as one text. Both init functions go through build, which fills the
 * day list before connecting the wheels and then lets selectPreset turn them. The choice lives
 * only in the wheels' row numbers: the day row indexes dateArray_, while the hour and minute rows
 * count modulo 24 and 60. Confirming and cancelling end in the same slide down, after which the
 * sheet leaves its parent.
 */
#include "ui/PLDatePicker.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A pattern the formatter refuses gives an empty text, which the callers' atoi and atol read as 0.
std::string formatted(const char* pattern, TimePoint t) {
  auto f = DateFormatter::make(pattern);
  return f.ok() ? (*f)->format(t) : std::string();
}

// Century years are leap years only when divisible by 400, so February has 29 days in 2000 and 28
// in 1900. Months are expected in 1..12; other values would fall through to 31.
int monthLength(int year, int month) {
  switch (month) {
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default:
      return 31;
  }
}

}  // namespace

std::vector<std::string> PLDatePicker::daysAround(int year) {
  std::vector<std::string> days;
  // An upper bound: five consecutive years hold at most 1827 days, below the 1830 reserved, so the
  // list does not reallocate while it grows.
  days.reserve(5 * 366);
  char text[24];
  // The list runs in calendar order without gaps. For 2024 it goes from 2022-01-01 at row 0 to
  // 2026-12-31 at row 1825, with 2024-01-01 at row 730.
  for (int y = year - 2; y <= year + 2; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= monthLength(y, m); ++d) {
        // The zero padding has to match the "yyyy-MM-dd" pattern used by selectPreset, which finds
        // a day by comparing whole texts.
        std::snprintf(text, sizeof text, "%d-%02d-%02d", y, m, d);
        days.emplace_back(text);
      }
    }
  }
  return days;
}

std::shared_ptr<PLDatePicker> PLDatePicker::initWithTitle(const std::string& title, const std::string& selectedDate,
                                                          ComfirmBlock comfirm) {
  return build(title, selectedDate, std::move(comfirm));
}

std::shared_ptr<PLDatePicker> PLDatePicker::initWithSelectedDate(const std::string& selectedDate, ComfirmBlock comfirm) {
  return build(std::string(), selectedDate, std::move(comfirm));
}

std::shared_ptr<PLDatePicker> PLDatePicker::build(const std::string& title, const std::string& selectedDate,
                                                  ComfirmBlock comfirm) {
  const Rect screen = Screen::main().bounds();
  const double W = screen.width();
  const double H = screen.height();
  auto sheet = std::make_shared<PLDatePicker>(Rect(0, 0, W, H));
  sheet->title_ = title;
  sheet->comfirmBlock_ = std::move(comfirm);
  sheet->setBackgroundColor(Color::clear());
  // The actions below hold the sheet weakly, because the sheet itself holds the views and
  // recogniser they are attached to; a strong capture could keep it alive through its own buttons.
  std::weak_ptr<PLDatePicker> weak = sheet;
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addAction([weak](GestureRecognizer&) {
    if (auto self = weak.lock()) self->cancelAction();
  });
  sheet->addGestureRecognizer(tap);

  // The bar starts at the bottom edge and the wheels right under it, so showInView can slide both
  // up together. On a height of 667 the bar moves from 667 to 451 and the wheels from 703 to 487.
  auto bar = std::make_shared<View>(Rect(0, H, W, kToolBarHeight));
  bar->setTag(kToolBarTag);
  bar->setBackgroundColor(Color::darkGray());
  auto cancel = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 100, kToolBarHeight));
  cancel->setTitle(std::string("取消"));
  cancel->setTitleColor(Color::whiteColor());
  cancel->titleLabel()->setFont(Font::system(14));
  cancel->addAction(kTouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->cancelAction();
  });
  auto ok = std::make_shared<Button>(ButtonType::Custom, Rect(W - 100, 0, 100, kToolBarHeight));
  ok->setTitle(std::string("确定"));
  ok->setTitleColor(Color::whiteColor());
  ok->titleLabel()->setFont(Font::system(14));
  ok->addAction(kTouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->okAction();
  });
  auto label = std::make_shared<Label>(Rect(100, 0, W - 200, kToolBarHeight));
  label->setText(title.empty() ? kDefaultTitle : title);
  label->setTextColor(Color::whiteColor());
  label->setFont(Font::system(14));
  label->setTextAlignment(TextAlignment::Center);
  bar->addSubview(cancel);
  bar->addSubview(ok);
  bar->addSubview(label);
  sheet->addSubview(bar);
  sheet->toolBar_ = bar;

  const TimePoint now = RunLoop::main().now();
  // Needed before the picker is connected and before selectPreset, since both the row count and
  // the preset search read this list.
  sheet->dateArray_ = daysAround(std::atoi(formatted("yyyy", now).c_str()));

  auto picker = std::make_shared<PickerView>(Rect(0, H + kToolBarHeight, W, kPickerHeight));
  picker->setBackgroundColor(Color::rgb255(233, 234, 235, 1));
  picker->setDelegate(std::static_pointer_cast<PickerViewDelegate>(sheet));
  picker->setDataSource(std::static_pointer_cast<PickerViewDataSource>(sheet));
  sheet->addSubview(picker);
  sheet->pickerView_ = picker;
  // Comes last: it needs pickerView_ to be set and the data source in place so that the rows it
  // selects exist.
  sheet->selectPreset(selectedDate);
  return sheet;
}

void PLDatePicker::selectPreset(const std::string& selectedDate) {
  const TimePoint now = RunLoop::main().now();
  std::optional<TimePoint> moment;
  if (!selectedDate.empty()) {
    auto parser = DateFormatter::make("yyyy-MM-dd HH:mm");
    if (parser.ok()) moment = (*parser)->parse(selectedDate);
    if (!moment) logWarning("date picker: preset \"" + selectedDate + "\" is not yyyy-MM-dd HH:mm, opening on now");
  }
  const TimePoint t = moment.value_or(now);
  // Gives the list's size when the day is absent, which the check below takes as outside the
  // range.
  auto dayRow = [this](const std::string& day) {
    return std::find(dateArray_.begin(), dateArray_.end(), day) - dateArray_.begin();
  };
  long day = static_cast<long>(dayRow(formatted("yyyy-MM-dd", t)));
  if (day >= static_cast<long>(dateArray_.size())) {
    // Outside the five years the wheel opens on today rather than past its last row.
    day = static_cast<long>(dayRow(formatted("yyyy-MM-dd", now)));
  }
  // Hour and minute still come from the preset even when its day fell back to today.
  const long hour = std::atol(formatted("HH", t).c_str());
  const long minute = std::atol(formatted("mm", t).c_str());
  pickerView_->selectRow(day, 0, false);
  // The middle offsets are multiples of 24 and 60, so adding them leaves the shown value
  // unchanged: 07:08 selects rows 120007 and 300008, which read back as 7 and 8.
  pickerView_->selectRow(hour + kHourMiddle, 1, false);
  pickerView_->selectRow(minute + kMinuteMiddle, 2, false);
}

long PLDatePicker::numberOfRows(PickerView&, long component) {
  switch (component) {
    case 0:
      return static_cast<long>(dateArray_.size());
    case 1:
      return kHourRows;
    case 2:
      return kMinuteRows;
    default:
      return 0;
  }
}

std::optional<std::string> PLDatePicker::titleForRow(PickerView&, long row, long component) {
  char text[16];
  switch (component) {
    case 0:
      return row >= 0 && row < static_cast<long>(dateArray_.size()) ? dateArray_[static_cast<std::size_t>(row)]
                                                                     : std::string();
    case 1:
      // The remainder folds the long wheel back to a clock value, so row 120007 reads "07 :".
      std::snprintf(text, sizeof text, "%02ld :", row % 24);
      return std::string(text);
    case 2:
      std::snprintf(text, sizeof text, "%02ld", row % 60);
      return std::string(text);
    default:
      return std::string();
  }
}

std::optional<double> PLDatePicker::widthForComponent(PickerView&, long component) {
  const double W = Screen::main().bounds().width();
  // The day column takes 1.6 thirds of the width and the other two share the rest less 40 points.
  // A width of 375 gives 200, 67.5 and 62.5.
  const double day = W / 3 * 1.6;
  switch (component) {
    case 0:
      return day;
    case 1:
      return (W - day - 40) * 0.5;
    case 2:
      return (W - day - 40) * 0.5 - 5;
    default:
      return std::nullopt;
  }
}

// Requires a sheet made by build, as the animation uses toolBar_ and pickerView_ unchecked.
// Without a key window nothing is added and the sheet stays where it was.
void PLDatePicker::showInView() {
  auto window = Application::shared().keyWindow();
  if (!window) {
    logWarning("date picker: no key window to show in");
    return;
  }
  window->addSubview(shared_from_this());
  const Rect screen = Screen::main().bounds();
  View::animate(kAnimationDuration, [&] {
    setBackgroundColor(Color::black().withAlpha(0.1));
    toolBar_->setFrame(Rect(0, screen.height() - kPickerHeight - kToolBarHeight, screen.width(), kToolBarHeight));
    pickerView_->setFrame(Rect(0, screen.height() - kPickerHeight, screen.width(), kPickerHeight));
  });
}

// Reverses showInView by moving bar and wheels back to the frames build gave them. The cancel
// button, a tap on the sheet and okAction all close through here.
void PLDatePicker::cancelAction() {
  const Rect screen = Screen::main().bounds();
  auto self = shared_from_this();
  View::animate(
      kAnimationDuration,
      [&] {
        setBackgroundColor(Color::clear());
        toolBar_->setFrame(Rect(0, screen.height(), screen.width(), kToolBarHeight));
        // The completion block owns a reference to the sheet, so it survives until it has been
        // removed even if the caller let go of it.
        pickerView_->setFrame(Rect(0, screen.height() + kToolBarHeight, screen.width(), kPickerHeight));
      },
      [self](bool) { self->removeFromSuperview(); });
}

// Without a callback this only closes the sheet. The callback runs before the slide down begins,
// while the sheet has not yet been removed.
void PLDatePicker::okAction() {
  if (comfirmBlock_) {
    const long dayRow = pickerView_->selectedRow(0);
    const std::string day = dayRow >= 0 && dayRow < static_cast<long>(dateArray_.size())
                                ? dateArray_[static_cast<std::size_t>(dayRow)]
                                : std::string();
    char text[48];
    // Same layout as the preset, so a result can be passed back in as selectedDate. Day 2024-05-06
    // with rows 120007 and 300008 gives "2024-05-06 07:08".
    std::snprintf(text, sizeof text, "%s %02ld:%02ld", day.c_str(), pickerView_->selectedRow(1) % 24,
                  pickerView_->selectedRow(2) % 60);
    comfirmBlock_(text);
  }
  cancelAction();
}
