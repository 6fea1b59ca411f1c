/*
 * Picks the text a trade row shows for its time and cuts it by position, without parsing a date.
 */
#include "orders/MZOrderTime.h"

std::string MZOrderShortTime(const std::string& created, const std::string& payTime) {
  const std::string& shown = payTime.empty() ? created : payTime;
  constexpr std::size_t kFull = 19;  // "yyyy-MM-dd HH:mm:ss"
  if (shown.size() < kFull) return shown;
  // Five characters go in front and three behind, so "2024-03-05 14:07:09" keeps 19 - 5 - 3 = 11:
  // "03-05 14:07".
  return shown.substr(5, shown.size() - 5 - 3);
}
