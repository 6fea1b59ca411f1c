#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

// The weekday names of business hours, Monday ("周一", 1) to Sunday ("周日", 7).
namespace MZWeekdays {
inline constexpr std::array<const char*, 7> kNames = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
std::optional<int> number(const std::string& name);
// The names in their order, "、" between them.
std::string join(const std::vector<std::string>& names);
}  // namespace MZWeekdays

// Sorts weekday names into week order in place. Other texts (only server data holds them) keep
// their order after the names.
void sortBSTime(std::vector<std::string>& weekdays);
