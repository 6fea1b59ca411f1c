/*
 * Works on a copy of the picture in a fixed order: shrink, blur, tint. A step that fails ends the
 * call with its error.
 */
#include "shop/MZImageBlur.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/ImageOrientation.h"

platform::Result<platform::Image> MZImageBlur::blurred(const platform::Image& image, int radius, int iterations,
                                                       platform::Color tint) {
  if (image.isEmpty()) return platform::Error("shop.blur", 1, "no picture to blur");
  platform::Image out = image;
  const int longest = std::max(image.pixelWidth(), image.pixelHeight());
  if (longest > kMaxSide) {
    // 640 × 480 gives the factor 0.5 and becomes 320 × 240. The lower bound of 1 keeps the short
    // side of a 2000 × 2 strip from rounding to 0.
    const double factor = static_cast<double>(kMaxSide) / longest;
    MZ_TRY(out, image.scaled(std::max(1, static_cast<int>(std::lround(image.pixelWidth() * factor))),
                             std::max(1, static_cast<int>(std::lround(image.pixelHeight() * factor)))));
    // The scale shrinks with the pixels, so the size in points stays about the same.
    out.setScale(image.scale() * factor);
  }
  for (int pass = 0; radius > 0 && pass < iterations; ++pass) {
    MZ_TRY(out, platform::boxBlurred(out, 2 * radius + 1));
  }
  const double strength = tint.alpha * kTintStrength;
  if (strength > 0) {
    auto& bytes = out.pixels();
    const double channels[3] = {tint.red * 255, tint.green * 255, tint.blue * 255};
    // The fourth byte of each pixel is left alone. At strength 0.25 a byte of 100 under a channel
    // of 255 becomes 138.75, rounded to 139.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
      for (int c = 0; c < 3; ++c) {
        bytes[i + c] = static_cast<std::uint8_t>(std::lround(bytes[i + c] * (1 - strength) + channels[c] * strength));
      }
    }
  }
  return out;
}
