/*
 * Turns, scales, crops and draws pictures, and brings them under a byte cap for upload. The two
 * scaling calls share one helper and differ just in the scale they pass. The two shrinking calls
 * share shrinkUnderCap, which returns the bytes together with the picture they stand for, so one
 * hands out the JPEG and the other the image. Errors from the codec are passed on to the caller.
 */
#include "media/UIImage+MZVAddition.h"

#include <cmath>
#include <optional>

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Image;

Image fixOrientationForImage(const Image& image, platform::ImageOrientation orientation) {
  return platform::uprightImage(image, orientation);
}

Image fixOrientationForVefifierWithImage(const Image& image) {
  Image copy = image;
  copy.setScale(1);
  return copy;
}

std::shared_ptr<Image> imageFromView(const platform::View& view) {
  return view.renderImage(platform::Screen::main().scale());
}

std::shared_ptr<Image> imageFromColor(platform::Color color, platform::Size size) {
  return Image::withColor(color, size, platform::Screen::main().scale());
}

namespace {

std::shared_ptr<Image> buttonBackground(const platform::View& view) {
  auto* button = dynamic_cast<const platform::Button*>(&view);
  return button ? button->backgroundImageForState(0) : nullptr;
}

}  // namespace

// The first button found ends the search, even when it has no background picture and the answer is
// null. Each subview is checked before its own children.
std::shared_ptr<Image> imageFromAccessoryTableViewCell(const platform::View& cell) {
  for (const auto& sub : cell.subviews()) {
    if (dynamic_cast<const platform::Button*>(sub.get())) return buttonBackground(*sub);
    for (const auto& inner : sub->subviews()) {
      if (dynamic_cast<const platform::Button*>(inner.get())) return buttonBackground(*inner);
    }
  }
  return nullptr;
}

namespace {

// Points times scale, rounded, give the pixel size: 100.4 by 50 points at scale 2 become 201 by
// 100 pixels. Sizes that are not finite are turned away before lround, which has no defined result
// for them.
platform::Result<Image> scaled(const Image& image, platform::Size size, double scale) {
  const double pw = size.width * scale, ph = size.height * scale;
  if (image.isEmpty() || !std::isfinite(pw) || !std::isfinite(ph) || std::lround(pw) <= 0 || std::lround(ph) <= 0) {
    return platform::Error(platform::kImageErrorDomain, 1, "图片尺寸无效");
  }
  auto out = image.scaled(static_cast<int>(std::lround(pw)), static_cast<int>(std::lround(ph)));
  if (!out) return out.error();
  out->setScale(scale);
  return out;
}

struct Shrunk {
  std::string jpeg;
  std::optional<Image> decoded;  // nothing: the given image fits as it is
};

// Each pass tries full quality, then the lowest. With a cap of 100 bytes, a pass giving 300 and
// then 120 bytes fits neither way, so the next starts from the decoded 120-byte picture; if its
// lowest quality again gives 120 or more, the search ends with the error.
platform::Result<Shrunk> shrinkUnderCap(const Image& image, std::size_t cap) {
  if (image.isEmpty()) return platform::Error(kImageHelperErrorDomain, kImageHelperEmpty, "图片为空");
  std::optional<Image> current;
  std::size_t lastLow = 0;
  for (int pass = 0; pass < kMaxShrinkPasses; ++pass) {
    const Image& start = current ? *current : image;
    auto full = platform::ImageCodec::encodeJPEG(start, 1.0);
    if (!full) return full.error();
    // On the first pass current is still empty, which tells smallTheImage to return the given
    // image. Later it holds the picture these bytes were encoded from.
    if (full->size() <= cap) return Shrunk{std::move(*full), std::move(current)};
    auto low = platform::ImageCodec::encodeJPEG(start, 0.0);
    if (!low) return low.error();
    // The given image's scale is passed in again on every pass, so the shrunk picture keeps it.
    auto decoded = platform::ImageCodec::decodeJPEG(*low, image.scale());
    if (!decoded) return decoded.error();
    if (low->size() <= cap) return Shrunk{std::move(*low), std::move(*decoded)};
    // Re-encoding a lowest-quality JPEG soon stops losing bytes; going on would not end.
    if (pass > 0 && low->size() >= lastLow) break;
    lastLow = low->size();
    // start may refer to the picture inside current, so it is replaced only after both encodings
    // have read it.
    current = std::move(*decoded);
  }
  return platform::Error(kImageHelperErrorDomain, kImageHelperTooLarge, "图片太大，无法上传")
      .addContext("JPEG stays above " + std::to_string(cap) + " bytes");
}

}  // namespace

platform::Result<Image> scaleImageToSize(const Image& image, platform::Size size) { return scaled(image, size, 1); }

platform::Result<Image> scaleImageToScaleSize(const Image& image, platform::Size size) {
  return scaled(image, size, platform::Screen::main().scale());
}

platform::Result<Image> cutImageWithRect(const Image& image, platform::Rect rect) {
  // The origin is rounded down and the size to the nearest pixel: x 10.7 with width 20.5 cuts 21
  // pixels from column 10.
  auto cut = image.cropped(static_cast<int>(std::floor(rect.x())), static_cast<int>(std::floor(rect.y())),
                           static_cast<int>(std::lround(rect.width())), static_cast<int>(std::lround(rect.height())));
  if (!cut) return cut.error();
  cut->setScale(1);
  return cut;
}

platform::Result<std::string> smallTheImageBackData(const Image& image, std::size_t cap) {
  auto shrunk = shrinkUnderCap(image, cap);
  if (!shrunk) return shrunk.error();
  return std::move(shrunk->jpeg);
}

platform::Result<Image> smallTheImage(const Image& image, std::size_t cap) {
  auto shrunk = shrinkUnderCap(image, cap);
  if (!shrunk) return shrunk.error();
  if (!shrunk->decoded) return image;
  return std::move(*shrunk->decoded);
}
