#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

namespace platform {

// JPEG (libturbojpeg) and PNG (libpng) in and out of the image type. Damaged or foreign bytes
// give an error, never a partial image.
class ImageCodec {
 public:
  enum class Format { Unknown, JPEG, PNG };
  // Pictures with more pixels than this, or a side longer than Image::kMaxSide, are refused
  // before any pixel memory is taken.
  static constexpr long long kMaxPixels = 8192LL * 8192LL;

  static Format sniff(std::string_view bytes);
  static Result<Image> decode(std::string_view bytes, double scale = 1);
  static Result<Image> decodeJPEG(std::string_view bytes, double scale = 1);
  static Result<Image> decodePNG(std::string_view bytes, double scale = 1);
  // quality from 0 to 1, as the phone's encoder takes it.
  static Result<std::string> encodeJPEG(const Image& image, double quality);
  static Result<std::string> encodePNG(const Image& image);

  static Result<Image> readFile(const std::filesystem::path& path, double scale = 1);
  // A bundle picture by name: images/<name>@2x.png (scale 2), images/<name>.png, or the name as
  // given when it carries its own extension.
  static Result<std::shared_ptr<Image>> named(const std::string& name);
};

}  // namespace platform
