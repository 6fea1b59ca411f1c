#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {
class View;
}

// Image helpers shared by the picture screens and the uploads.

// The view's layer drawn at the main screen's scale, the size of its bounds.
std::shared_ptr<platform::Image> imageFromView(const platform::View& view);

// The image drawn into a bitmap of exactly `size` points at scale 1; the aspect ratio is the
// caller's business. An empty size or image is an error.
platform::Result<platform::Image> scaleImageToSize(const platform::Image& image, platform::Size size);

// JPEG of the image for uploads, at most kUploadByteLimit where re-encoding can get it there: quality
// 1.0 first, then, while too large, the last JPEG decoded and encoded again at a quality
// proportional to how far it is over, for at most kMaxShrinkRounds rounds.
inline constexpr std::size_t kUploadByteLimit = 2097152;
inline constexpr int kMaxShrinkRounds = 6;
platform::Result<std::string> smallTheImageBackData(const platform::Image& image);
