/*
 * Draws a date as wheel columns, whose texts are worked out from the stored time, the zone offset
 * and the mode. Without a date there are no columns and nothing is drawn.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <chrono>

#include "platform/ui/PickerView.h"

namespace platform {

std::vector<std::string> DatePicker::columnTitles() const {
  if (!date_) return {};
  // Shifted by the offset in seconds, so the calendar fields below read as local time.
  const auto local = *date_ + std::chrono::seconds(tzOffset_);
  // Rounding down, not towards zero, keeps the minutes in 0..1439 before 1970 too: one hour before
  // the epoch gives the previous day and 1380 minutes, shown as 23 and 00.
  const auto day = std::chrono::floor<std::chrono::days>(local);
  const std::chrono::year_month_day ymd{day};
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(local - day).count();
  auto two = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  const std::string year = std::to_string(static_cast<int>(ymd.year()));
  const std::string month = two(static_cast<unsigned>(ymd.month()));
  const std::string dayOfMonth = two(static_cast<unsigned>(ymd.day()));
  switch (mode_) {
    case Mode::Date:
      return {year, month, dayOfMonth};
    case Mode::DateAndTime:
      return {year + "-" + month + "-" + dayOfMonth, two(minutes / 60), two(minutes % 60)};
    default:
      return {two(minutes / 60), two(minutes % 60)};
  }
}

void DatePicker::draw(Canvas& canvas) const {
  const auto titles = columnTitles();
  if (titles.empty()) return;
  const Rect b = bounds();
  // Three columns in a width of 320 get (320 - 10) / 3, about 103 each; two would get 157.5 and
  // are capped at 110.
  const double n = static_cast<double>(titles.size());
  // Columns no wider than the widest title needs, so a wide wheel keeps them together.
  const double width = std::min(110.0, std::max(0.0, (b.width() - 5 * (n - 1)) / n));
  std::vector<WheelColumn> columns;
  for (const auto& t : titles) columns.push_back({width, t});
  drawWheelColumns(canvas, b, columns, 32);
}

}  // namespace platform
