#pragma once

#include "platform/graphics/Color.h"

namespace platform::screen {

// Below this contrast words cannot be told from what lies under them (white on white is 1).
inline constexpr double kLegibleContrast = 1.5;

// How much two colours differ to the eye: the ratio of their relative luminances (1 to 21).
double contrastRatio(Color a, Color b);

}  // namespace platform::screen
