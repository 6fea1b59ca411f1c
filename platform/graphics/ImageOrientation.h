#pragma once

#include "platform/graphics/Image.h"

namespace platform {

// How a stored bitmap is meant to be displayed, as cameras record it.
enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

// The bitmap redrawn the way its orientation says it is displayed, at scale 1. Left and right
// orientations swap width and height (a 4032 x 3024 sensor picture taken in portrait comes out
// 3024 x 4032).
Image uprightImage(const Image& stored, ImageOrientation orientation);

// A box blur of the given odd side in both directions; a side below 1 is an error and an even side
// is not accepted either, so no output is ever left half written.
Result<Image> boxBlurred(const Image& image, int side);

}  // namespace platform
