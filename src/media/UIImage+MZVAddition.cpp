#include "media/UIImage+MZVAddition.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

std::shared_ptr<platform::Image> imageFromView(const platform::View& view) {
  return view.renderImage(platform::Screen::main().scale());
}

platform::Result<platform::Image> scaleImageToSize(const platform::Image& image, platform::Size size) {
  const int w = static_cast<int>(std::lround(size.width));
  const int h = static_cast<int>(std::lround(size.height));
  if (image.isEmpty() || w <= 0 || h <= 0) {
    return platform::Error(platform::kImageErrorDomain, 1, "图片尺寸无效");
  }
  auto scaled = image.scaled(w, h);
  if (!scaled) return scaled.error();
  scaled->setScale(1);
  return scaled;
}

platform::Result<std::string> smallTheImageBackData(const platform::Image& image) {
  auto data = platform::ImageCodec::encodeJPEG(image, 1.0);
  if (!data) return data.error();
  for (int round = 0; round < kMaxShrinkRounds && data->size() > kUploadByteLimit; ++round) {
    const double over = static_cast<double>(kUploadByteLimit) / static_cast<double>(data->size());
    const double quality = std::clamp(over * 0.9, 0.1, 0.9);
    auto decoded = platform::ImageCodec::decodeJPEG(*data, image.scale());
    if (!decoded) return decoded.error();
    auto again = platform::ImageCodec::encodeJPEG(*decoded, quality);
    if (!again) return again.error();
    data = std::move(again);
  }
  if (data->size() > kUploadByteLimit) {
    // A picture this noisy stays large at the lowest quality; it is still sent rather than lost.
    platform::logWarning("JPEG stays above the upload limit: " + std::to_string(data->size()));
  }
  return data;
}
