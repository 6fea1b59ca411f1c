#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageOrientation.h"

namespace platform {
class View;
}

// Image helpers shared by the picture screens and the uploads. Every result is a new image; the
// arguments are never changed.

inline constexpr const char* kImageHelperErrorDomain = "media.image";
enum ImageHelperError : std::int64_t { kImageHelperEmpty = 1, kImageHelperTooLarge = 2 };

// The stored bitmap turned so it displays upright, at scale 1 (see platform::uprightImage).
platform::Image fixOrientationForImage(const platform::Image& image, platform::ImageOrientation orientation);
// The stored pixels as they are, orientation ignored, at scale 1.
platform::Image fixOrientationForVefifierWithImage(const platform::Image& image);

// The view's layer drawn at the main screen's scale, the size of its bounds.
std::shared_ptr<platform::Image> imageFromView(const platform::View& view);
// A picture of `size` points at the main screen's scale filled with one colour.
std::shared_ptr<platform::Image> imageFromColor(platform::Color color, platform::Size size);
// The normal-state background picture of the first button among the cell's subviews or their own
// direct subviews; null without one.
std::shared_ptr<platform::Image> imageFromAccessoryTableViewCell(const platform::View& cell);

// The image drawn into a bitmap of exactly `size` points at scale 1; the aspect ratio is the
// caller's business. An empty size or image is an error.
platform::Result<platform::Image> scaleImageToSize(const platform::Image& image, platform::Size size);
// The same at the main screen's scale, for pictures that must stay sharp on screen.
platform::Result<platform::Image> scaleImageToScaleSize(const platform::Image& image, platform::Size size);
// The bitmap pixels inside `rect` (in pixels, whatever the scale), cut down to the bitmap, at scale
// 1; a rectangle wholly outside is an error.
platform::Result<platform::Image> cutImageWithRect(const platform::Image& image, platform::Rect rect);

// The upload cap: a JPEG at quality 1.0 when it fits, else at the lowest quality; while even that is
// too large, the lowest-quality picture is taken as the new start. At most kMaxShrinkPasses passes,
// and a pass that no longer shrinks ends the search: a picture that cannot be brought under the cap
// is an error (kImageHelperTooLarge), never bytes above it.
inline constexpr std::size_t kUploadByteLimit = 2097152;
inline constexpr int kMaxShrinkPasses = 4;
platform::Result<std::string> smallTheImageBackData(const platform::Image& image,
                                                    std::size_t cap = kUploadByteLimit);
// The same rule giving a picture: the image itself when its full-quality JPEG fits, else the
// picture decoded from the bytes that fit.
platform::Result<platform::Image> smallTheImage(const platform::Image& image, std::size_t cap = kUploadByteLimit);
