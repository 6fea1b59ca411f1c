/*
 * Redraws a stored bitmap upright and blurs bitmaps, in both cases by filling a new image and
 * leaving the source untouched. Turning walks the source pixels and computes where each one lands.
 * Blurring checks its arguments, then runs the same one-direction pass twice, first along rows and
 * then along the columns of that result.
 */
#include "platform/graphics/ImageOrientation.h"

#include <cstring>

namespace platform {

Image uprightImage(const Image& stored, ImageOrientation orientation) {
  const int w = stored.pixelWidth();
  const int h = stored.pixelHeight();
  const bool turned = orientation == ImageOrientation::Left || orientation == ImageOrientation::Right ||
                      orientation == ImageOrientation::LeftMirrored || orientation == ImageOrientation::RightMirrored;
  Image out(turned ? h : w, turned ? w : h, 1);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      int x = i, y = j;
      switch (orientation) {
        case ImageOrientation::Up: break;
        case ImageOrientation::Down: x = w - 1 - i; y = h - 1 - j; break;
        case ImageOrientation::Left: x = j; y = w - 1 - i; break;
        // With a 4 x 3 source the output is 3 x 4, and the stored top left pixel (0, 0) lands at x
        // = 3 - 1 - 0 = 2, y = 0, the top right corner.
        case ImageOrientation::Right: x = h - 1 - j; y = i; break;
        case ImageOrientation::UpMirrored: x = w - 1 - i; break;
        case ImageOrientation::DownMirrored: y = h - 1 - j; break;
        case ImageOrientation::LeftMirrored: x = j; y = i; break;
        case ImageOrientation::RightMirrored: x = h - 1 - j; y = w - 1 - i; break;
      }
      std::memcpy(out.pixelBytes(x, y), stored.pixelBytes(i, j), 4);
    }
  }
  return out;
}

namespace {

// One pass along rows (horizontal) or columns, edges clamped.
Image boxPass(const Image& in, int side, bool horizontal) {
  Image out(in.pixelWidth(), in.pixelHeight(), in.scale());
  const int w = in.pixelWidth(), h = in.pixelHeight(), r = side / 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int k = -r; k <= r; ++k) {
        int sx = horizontal ? x + k : x, sy = horizontal ? y : y + k;
        // At x = 0 with side 3 the samples are columns 0, 0 and 1: repeating the edge pixel keeps
        // their number equal to side, the divisor below.
        sx = sx < 0 ? 0 : (sx >= w ? w - 1 : sx);
        sy = sy < 0 ? 0 : (sy >= h ? h - 1 : sy);
        const auto* p = in.pixelBytes(sx, sy);
        for (int c = 0; c < 4; ++c) sum[c] += p[c];
      }
      auto* o = out.pixelBytes(x, y);
      for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>(sum[c] / side);
    }
  }
  return out;
}

}  // namespace

Result<Image> boxBlurred(const Image& image, int side) {
  // An even side would sum side + 1 samples but divide by side: 4 gives 5 / 4 of the mean, which
  // can exceed a byte.
  if (side < 1 || side % 2 == 0) return Error(kImageErrorDomain, 4, "blur side must be a positive odd number");
  if (image.isEmpty()) return Error(kImageErrorDomain, 3, "cannot blur an empty image");
  return boxPass(boxPass(image, side, true), side, false);
}

}  // namespace platform
