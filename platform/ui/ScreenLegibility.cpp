/*
 * Reduces two colours to one contrast figure; only red, green and blue count, not alpha.
 */
#include "platform/ui/ScreenLegibility.h"

#include <algorithm>
#include <cmath>

namespace platform::screen {
namespace {

double luminance(Color c) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

}  // namespace

double contrastRatio(Color a, Color b) {
  const double la = luminance(a), lb = luminance(b);
  // The lighter goes on top, so argument order is irrelevant; black on white gives 1.05 / 0.05 =
  // 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace platform::screen
