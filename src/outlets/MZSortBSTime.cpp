/*
 * Numbers weekday names by their place in kNames, and sorts and joins lists of them.
 */
#include "outlets/MZSortBSTime.h"

#include <algorithm>

std::optional<int> MZWeekdays::number(const std::string& name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

std::string MZWeekdays::join(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += "、";
    text += names[i];
  }
  return text;
}

void sortBSTime(std::vector<std::string>& weekdays) {
  std::stable_sort(weekdays.begin(), weekdays.end(), [](const std::string& a, const std::string& b) {
    // An unknown text counts as 8, one past Sunday, so {"周三", "x", "周一"} compares as 3, 8, 1 and
    // ends as {"周一", "周三", "x"}.
    return MZWeekdays::number(a).value_or(8) < MZWeekdays::number(b).value_or(8);
  });
}
