/*
 * Fills two wheels with repeated hour and quarter-hour titles and translates between their rows
 * and an "HH:mm" text. `make` builds the picker and fills its lists, `initTime` selects the rows
 * for a time, and `selectTime` reads them back by cutting the unit off the titles. The lists have
 * to be filled before a time is read, since a row outside them counts as "00".
 */
#include "outlets/MZDoorShopBSTimePickerView.h"

#include <cctype>

namespace {

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The title less its one-character unit ("时", "分": three bytes in UTF-8).
std::string withoutUnit(const std::string& title) { return title.size() >= 3 ? title.substr(0, title.size() - 3) : title; }

// The length is checked first, so neither index runs past the text. "7:30" read at 0 fails on its
// colon.
std::optional<int> twoDigitNumber(const std::string& text, std::size_t at) {
  if (text.size() < at + 2 || !std::isdigit(static_cast<unsigned char>(text[at])) ||
      !std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
    return std::nullopt;
  }
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

std::shared_ptr<MZDoorShopBSTimePickerView> MZDoorShopBSTimePickerView::make(platform::Rect frame) {
  auto picker = std::make_shared<MZDoorShopBSTimePickerView>(frame);
  // Filling uses `shared_from_this`, which works only once a shared pointer owns the picker, so
  // the constructor cannot do it.
  picker->initDataSource();
  return picker;
}

void MZDoorShopBSTimePickerView::initDataSource() {
  hoursArray.clear();
  minsArray.clear();
  for (long round = 0; round < kHourRepeats; ++round) {
    for (int hour = 0; hour < 24; ++hour) hoursArray.push_back(twoDigits(hour) + "时");
  }
  for (long round = 0; round < kMinuteRepeats; ++round) {
    for (int minute = 0; minute < 60; minute += 15) minsArray.push_back(twoDigits(minute) + "分");
  }
  auto self = std::static_pointer_cast<MZDoorShopBSTimePickerView>(shared_from_this());
  setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(self));
  setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(self));
  reloadAllComponents();
}

long MZDoorShopBSTimePickerView::numberOfRows(platform::PickerView&, long component) {
  return static_cast<long>(component == 0 ? hoursArray.size() : minsArray.size());
}

std::optional<std::string> MZDoorShopBSTimePickerView::titleForRow(platform::PickerView&, long row, long component) {
  const auto& list = component == 0 ? hoursArray : minsArray;
  if (row < 0 || row >= static_cast<long>(list.size())) return std::nullopt;
  return list[static_cast<std::size_t>(row)];
}

void MZDoorShopBSTimePickerView::initTime(const std::optional<std::string>& time) {
  int hour = 0;
  int minute = 0;
  if (time) {
    const auto h = twoDigitNumber(*time, 0);
    const auto m = twoDigitNumber(*time, 3);
    // A set `m` proves at least five characters, so index 2 is in range. Anything after them is
    // ignored: "09:30:00" reads as 09:30.
    if (h && m && *h < 24 && *m < 60 && (*time)[2] == ':') {
      hour = *h;
      minute = *m;
    }
  }
  // Both middle rows start a round (288 = 12 × 24, 1000 = 250 × 4) and show 00. "22:50" selects
  // rows 310 and 1003, because 50 / 15 gives 3, so the wheels show 22:45.
  selectRow(kMiddleHourRow + hour, 0, false);
  selectRow(kMiddleMinuteRow + minute / 15, 1, false);
}

std::string MZDoorShopBSTimePickerView::selectTime() const {
  const long hourRow = selectedRow(0);
  const long minuteRow = selectedRow(1);
  const std::string hour = hourRow >= 0 && hourRow < static_cast<long>(hoursArray.size())
                               ? withoutUnit(hoursArray[static_cast<std::size_t>(hourRow)])
                               : "00";
  const std::string minute = minuteRow >= 0 && minuteRow < static_cast<long>(minsArray.size())
                                 ? withoutUnit(minsArray[static_cast<std::size_t>(minuteRow)])
                                 : "00";
  return hour + ":" + minute;
}
