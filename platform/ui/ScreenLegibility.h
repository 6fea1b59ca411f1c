#pragma once

#include "platform/graphics/Color.h"

namespace platform::screen {

// How much two colours differ to the eye: the ratio of their relative luminances (1 to 21).
double contrastRatio(Color a, Color b);

}  // namespace platform::screen
