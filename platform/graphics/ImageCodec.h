#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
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
  // Pixel memory that decodes running at the same time may make together (4 bytes a pixel). A
  // decode that would pass it waits until others have ended; one larger than the whole budget
  // waits until it runs alone. One of the largest pictures (256 MiB) leaves room for small ones
  // beside it, never for a second large one.
  static constexpr std::int64_t kDefaultDecodeBudget = 384LL << 20;
  // Tests lower it; 0 restores the default. Also starts a new peak.
  static void setDecodeBudget(std::int64_t bytes);
  // The most pixel memory decodes held at once since the budget was last set.
  static std::int64_t decodeMemoryPeak();

  static Format sniff(std::string_view bytes);
  static Result<Image> decode(std::string_view bytes, double scale = 1);
  static Result<Image> decodeJPEG(std::string_view bytes, double scale = 1);
  static Result<Image> decodePNG(std::string_view bytes, double scale = 1);
  // quality from 0 to 1, as the phone's encoder takes it.
  static Result<std::string> encodeJPEG(const Image& image, double quality);
  static Result<std::string> encodePNG(const Image& image);

  static Result<Image> readFile(const std::filesystem::path& path, double scale = 1);
  // A bundle picture by name: images/<name>@2x.png (scale 2), images/<name>.png, or the name as
  // given when it carries its own extension. Decoded once per name and resource folder, then the
  // same picture is shared by every caller: copy it before changing it.
  static Result<std::shared_ptr<Image>> named(const std::string& name);
  // Whether the bundle holds a picture of that name, without decoding it or counting it missing.
  static bool bundles(const std::string& name);
  // Every name `named` was asked for and the bundle lacks, in the order first asked (one entry a
  // name): a screen that asks for a picture nobody shipped draws nothing, so tests watch this list.
  static std::vector<std::string> missingNames();
  static void forgetMissingNames();
};

}  // namespace platform
