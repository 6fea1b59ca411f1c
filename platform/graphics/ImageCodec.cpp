#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <png.h>
#include <turbojpeg.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Singletons.h"

namespace platform {
namespace {

Error imageError(int code, std::string message) { return Error(kImageErrorDomain, code, std::move(message)); }

// Each side on its own, then the area: an image clamps its sides to Image::kMaxSide, so a decoder
// writing rows of the declared width into a clamped buffer would run past its end.
Result<void> checkPictureSize(long long w, long long h, const char* kind) {
  if (w <= 0 || h <= 0) return imageError(12, std::string("damaged ") + kind + ": no picture size");
  if (w > Image::kMaxSide || h > Image::kMaxSide || w * h > ImageCodec::kMaxPixels)
    return imageError(13, std::string(kind) + " picture too large: " + std::to_string(w) + " x " + std::to_string(h) +
                              " pixels (at most " + std::to_string(Image::kMaxSide) + " a side and " +
                              std::to_string(ImageCodec::kMaxPixels) + " in all)");
  return success();
}

// Pixel memory held by decodes in flight: a decode takes its share before it makes its image and
// hands it back when it ends, whether the picture decoded or not.
struct DecodeBudget {
  std::mutex mutex;
  std::condition_variable freed;
  std::int64_t budget = ImageCodec::kDefaultDecodeBudget;
  std::int64_t inUse = 0;
  std::int64_t peak = 0;
};

DecodeBudget& decodeBudget() {
  static DecodeBudget* made = [] {
    auto* created = new DecodeBudget;
    registerResetHook([] { ImageCodec::setDecodeBudget(0); });
    return created;
  }();
  return *made;
}

class DecodeShare {
 public:
  explicit DecodeShare(std::int64_t bytes) : bytes_(bytes) {
    auto& b = decodeBudget();
    std::unique_lock lock(b.mutex);
    b.freed.wait(lock, [&] { return b.inUse == 0 || b.inUse + bytes_ <= b.budget; });
    b.inUse += bytes_;
    b.peak = std::max(b.peak, b.inUse);
  }
  ~DecodeShare() {
    auto& b = decodeBudget();
    {
      std::lock_guard lock(b.mutex);
      b.inUse -= bytes_;
    }
    b.freed.notify_all();
  }
  DecodeShare(const DecodeShare&) = delete;
  DecodeShare& operator=(const DecodeShare&) = delete;

 private:
  std::int64_t bytes_;
};

std::int64_t pixelBytes(long long w, long long h) { return static_cast<std::int64_t>(w) * h * 4; }

struct TjHandle {
  tjhandle h;
  explicit TjHandle(tjhandle handle) : h(handle) {}
  ~TjHandle() {
    if (h) tjDestroy(h);
  }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
};

struct TjBuffer {
  unsigned char* p = nullptr;
  ~TjBuffer() {
    if (p) tjFree(p);
  }
};

}  // namespace

void ImageCodec::setDecodeBudget(std::int64_t bytes) {
  auto& b = decodeBudget();
  {
    std::lock_guard lock(b.mutex);
    b.budget = bytes > 0 ? bytes : kDefaultDecodeBudget;
    b.peak = b.inUse;
  }
  b.freed.notify_all();
}

std::int64_t ImageCodec::decodeMemoryPeak() {
  auto& b = decodeBudget();
  std::lock_guard lock(b.mutex);
  return b.peak;
}

ImageCodec::Format ImageCodec::sniff(std::string_view b) {
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return Format::JPEG;
  if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return Format::PNG;
  return Format::Unknown;
}

Result<Image> ImageCodec::decode(std::string_view bytes, double scale) {
  switch (sniff(bytes)) {
    case Format::JPEG: return decodeJPEG(bytes, scale);
    case Format::PNG: return decodePNG(bytes, scale);
    case Format::Unknown: break;
  }
  return imageError(10, "not a JPEG or PNG picture");
}

Result<Image> ImageCodec::decodeJPEG(std::string_view bytes, double scale) {
  TjHandle tj(tjInitDecompress());
  if (!tj.h) return imageError(11, "JPEG decoder unavailable");
  int w = 0, h = 0, sub = 0, space = 0;
  auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
  if (tjDecompressHeader3(tj.h, src, static_cast<unsigned long>(bytes.size()), &w, &h, &sub, &space) != 0)
    return imageError(12, std::string("damaged JPEG: ") + tjGetErrorStr2(tj.h));
  MZ_TRY_VOID(checkPictureSize(w, h, "JPEG"));
  DecodeShare share(pixelBytes(w, h));
  Image out(w, h, scale);
  if (tjDecompress2(tj.h, src, static_cast<unsigned long>(bytes.size()), out.pixels().data(), w, 0, h, TJPF_RGBA,
                    TJFLAG_ACCURATEDCT) != 0) {
    // A truncated file still decodes with a warning; only a real error is refused.
    if (tjGetErrorCode(tj.h) == TJERR_FATAL) return imageError(12, std::string("damaged JPEG: ") + tjGetErrorStr2(tj.h));
  }
  return out;
}

Result<Image> ImageCodec::decodePNG(std::string_view bytes, double scale) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()))
    return imageError(14, std::string("damaged PNG: ") + img.message);
  if (auto size = checkPictureSize(img.width, img.height, "PNG"); !size) {
    png_image_free(&img);
    return std::move(size).error();
  }
  img.format = PNG_FORMAT_RGBA;
  DecodeShare share(pixelBytes(img.width, img.height));
  Image out(static_cast<int>(img.width), static_cast<int>(img.height), scale);
  if (!png_image_finish_read(&img, nullptr, out.pixels().data(), 0, nullptr)) {
    std::string message = img.message;
    png_image_free(&img);
    return imageError(14, "damaged PNG: " + message);
  }
  return out;
}

Result<std::string> ImageCodec::encodeJPEG(const Image& image, double quality) {
  if (image.isEmpty()) return imageError(15, "cannot encode an empty image");
  TjHandle tj(tjInitCompress());
  if (!tj.h) return imageError(11, "JPEG encoder unavailable");
  const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
  // JPEG has no alpha: flatten onto white, as the phone does when it writes a JPEG.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(image.pixelWidth()) * image.pixelHeight() * 3);
  const auto& px = image.pixels();
  for (std::size_t i = 0, j = 0; i < px.size(); i += 4, j += 3) {
    const unsigned a = px[i + 3];
    for (int c = 0; c < 3; ++c) rgb[j + c] = static_cast<unsigned char>((px[i + c] * a + 255 * (255 - a) + 127) / 255);
  }
  TjBuffer buf;
  unsigned long size = 0;
  if (tjCompress2(tj.h, rgb.data(), image.pixelWidth(), 0, image.pixelHeight(), TJPF_RGB, &buf.p, &size, TJSAMP_420, q,
                  TJFLAG_ACCURATEDCT) != 0)
    return imageError(16, std::string("JPEG encoding failed: ") + tjGetErrorStr2(tj.h));
  return std::string(reinterpret_cast<const char*>(buf.p), size);
}

Result<std::string> ImageCodec::encodePNG(const Image& image) {
  if (image.isEmpty()) return imageError(15, "cannot encode an empty image");
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(image.pixelWidth());
  img.height = static_cast<png_uint_32>(image.pixelHeight());
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, image.pixels().data(), 0, nullptr))
    return imageError(17, std::string("PNG encoding failed: ") + img.message);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, image.pixels().data(), 0, nullptr))
    return imageError(17, std::string("PNG encoding failed: ") + img.message);
  out.resize(size);
  return out;
}

Result<Image> ImageCodec::readFile(const std::filesystem::path& path, double scale) {
  auto bytes = platform::readFile(path);
  if (!bytes) return std::move(bytes).error().addContext("read picture " + path.string());
  auto image = decode(*bytes, scale);
  if (!image) return std::move(image).error().addContext("decode picture " + path.string());
  return image;
}

namespace {

std::mutex& missingMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::string>& missingList() {
  static std::vector<std::string> names;
  return names;
}

// Bundle pictures decoded before, by the name asked: screens ask for the same icons every time they
// open (an input bar's buttons, a keyboard of faces), and reading, decoding or even copying them
// again was much of the cost of opening such a screen. Every caller shares the one picture (a caller
// that changes a picture copies it first). The bundle's files do not change while the program runs,
// so a kept picture is handed out without looking at its file again; another resource folder starts
// the cache over, and so does passing the byte bound.
class DecodedPictures {
 public:
  std::shared_ptr<Image> find(const std::filesystem::path& root, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (root != root_) return nullptr;
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : it->second;
  }
  void keep(const std::filesystem::path& root, const std::string& name, std::shared_ptr<Image> image) {
    const std::size_t bytes = image->pixels().size();
    if (bytes > kMaxBytes / 8) return;
    std::lock_guard lock(mutex_);
    if (root != root_ || bytes_ + bytes > kMaxBytes) {
      pictures_.clear();
      bytes_ = 0;
      root_ = root;
    }
    if (pictures_.emplace(name, std::move(image)).second) bytes_ += bytes;
  }

 private:
  static constexpr std::size_t kMaxBytes = 16u << 20;
  std::mutex mutex_;
  std::filesystem::path root_;
  std::unordered_map<std::string, std::shared_ptr<Image>> pictures_;
  std::size_t bytes_ = 0;
};

DecodedPictures& decodedPictures() {
  // Never destroyed: pictures may be asked for while the process exits.
  static auto* pictures = new DecodedPictures;
  return *pictures;
}

}  // namespace

namespace {

// Where a bundle picture of that name may lie, with the scale of each file, the sharper first.
std::vector<std::pair<std::filesystem::path, double>> bundleCandidates(const std::string& name) {
  const std::filesystem::path given(name);
  std::vector<std::pair<std::filesystem::path, double>> candidates;
  if (given.has_extension()) {
    candidates.push_back({Bundle::resourcePath("images/" + given.stem().string() + "@2x" + given.extension().string()), 2});
    candidates.push_back({Bundle::resourcePath("images/" + name), 1});
  } else {
    candidates.push_back({Bundle::resourcePath("images/" + name + "@2x.png"), 2});
    candidates.push_back({Bundle::resourcePath("images/" + name + ".png"), 1});
  }
  return candidates;
}

}  // namespace

bool ImageCodec::bundles(const std::string& name) {
  if (name.empty()) return false;
  if (decodedPictures().find(Bundle::main().resourceRoot, name)) return true;
  for (const auto& candidate : bundleCandidates(name)) {
    std::error_code absent;
    if (std::filesystem::exists(candidate.first, absent)) return true;
  }
  return false;
}

Result<std::shared_ptr<Image>> ImageCodec::named(const std::string& name) {
  if (name.empty()) return imageError(18, "no picture name");
  const auto& root = Bundle::main().resourceRoot;
  if (auto known = decodedPictures().find(root, name)) return known;
  const std::filesystem::path given(name);
  std::string stem = given.has_extension() ? given.stem().string() : name;
  for (const auto& [path, scale] : bundleCandidates(name)) {
    std::error_code absent;
    if (!std::filesystem::exists(path, absent)) continue;
    auto image = readFile(path, scale);
    if (!image) return std::move(image).error();
    auto shared = std::make_shared<Image>(std::move(image).value());
    shared->setName(stem);
    decodedPictures().keep(root, name, shared);
    return shared;
  }
  {
    std::lock_guard lock(missingMutex());
    auto& missing = missingList();
    if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
  }
  return imageError(19, "no bundle picture named " + name);
}

std::vector<std::string> ImageCodec::missingNames() {
  std::lock_guard lock(missingMutex());
  return missingList();
}

void ImageCodec::forgetMissingNames() {
  std::lock_guard lock(missingMutex());
  missingList().clear();
}

}  // namespace platform
