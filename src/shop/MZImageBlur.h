#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

// A soft blur for backgrounds: box blurs of side 2 × radius + 1, `iterations` times over, then the
// tint laid over at a quarter of its strength. Pictures wider or taller than kMaxSide pixels are
// first scaled down to fit it (a blurred background shows no finer detail).
namespace MZImageBlur {
inline constexpr int kMaxSide = 320;
inline constexpr double kTintStrength = 0.25;
platform::Result<platform::Image> blurred(const platform::Image& image, int radius, int iterations, platform::Color tint);
}  // namespace MZImageBlur
