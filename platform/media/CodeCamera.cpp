#include "platform/media/CodeCamera.h"

// The reader's texts as UTF-8 (its default is still wide text).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/media/CameraSource.h"

namespace platform {

namespace {

std::shared_ptr<CodeCamera>& slot() {
  static std::shared_ptr<CodeCamera> camera = [] {
    registerResetHook([] { slot() = std::make_shared<CodeCamera>(); });
    return std::make_shared<CodeCamera>();
  }();
  return camera;
}

struct Symbology {
  MachineCodeType type;
  ZXing::BarcodeFormat format;
};

// Every type the camera offers has a reader format. Code 39 with its mod-43 check character is
// Code 39 to the reader; the check is ours (see below).
constexpr Symbology kSymbologies[] = {
    {MachineCodeType::Aztec, ZXing::BarcodeFormat::Aztec},    {MachineCodeType::Code128, ZXing::BarcodeFormat::Code128},
    {MachineCodeType::Code39, ZXing::BarcodeFormat::Code39},  {MachineCodeType::Code39Mod43, ZXing::BarcodeFormat::Code39},
    {MachineCodeType::EAN13, ZXing::BarcodeFormat::EAN13},    {MachineCodeType::EAN8, ZXing::BarcodeFormat::EAN8},
    {MachineCodeType::PDF417, ZXing::BarcodeFormat::PDF417},  {MachineCodeType::QR, ZXing::BarcodeFormat::QRCode},
};

bool allowed(const std::vector<MachineCodeType>& types, MachineCodeType t) {
  return std::find(types.begin(), types.end(), t) != types.end();
}

// Whether a Code 39 text ends with the mod-43 check character of what comes before it.
bool mod43Holds(const std::string& text) {
  static constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
  if (text.size() < 2) return false;
  std::size_t sum = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto at = kAlphabet.find(text[i]);
    if (at == std::string_view::npos) return false;
    sum += at;
  }
  return text.back() == kAlphabet[sum % 43];
}

// The type a read code is reported as, or none when it is of no allowed type.
std::optional<MachineCodeType> typeOf(ZXing::BarcodeFormat format, const std::string& text,
                                      const std::vector<MachineCodeType>& types) {
  if (format == ZXing::BarcodeFormat::Code39) {
    if (allowed(types, MachineCodeType::Code39Mod43) && mod43Holds(text)) return MachineCodeType::Code39Mod43;
    if (allowed(types, MachineCodeType::Code39)) return MachineCodeType::Code39;
    return std::nullopt;
  }
  for (const auto& s : kSymbologies) {
    if (s.format == format && allowed(types, s.type)) return s.type;
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<CodeCamera> CodeCamera::shared() { return slot(); }

void CodeCamera::setShared(std::shared_ptr<CodeCamera> camera) {
  slot() = camera ? std::move(camera) : std::make_shared<CodeCamera>();
}

std::vector<MachineCodeType> CodeCamera::availableTypes() {
  std::vector<MachineCodeType> out;
  for (const auto& s : kSymbologies) out.push_back(s.type);
  return out;
}

std::vector<MachineCode> CodeCamera::readCodes(const Image& image, const std::vector<MachineCodeType>& types) {
  std::vector<MachineCode> found;
  if (image.isEmpty() || types.empty()) return found;
  const int w = image.pixelWidth();
  const int h = image.pixelHeight();
  // Grey paper under transparent pixels, as a printed label would be.
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = image.pixelBytes(x, y);
      const double a = p[3] / 255.0;
      const double lum = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(lum * a + 255.0 * (1 - a) + 0.5);
    }
  }
  ZXing::BarcodeFormats formats;
  for (const auto& s : kSymbologies) {
    if (allowed(types, s.type)) formats |= s.format;
  }
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  const ZXing::ImageView view(gray.data(), w, h, ZXing::ImageFormat::Lum);
  ZXing::Results results;
  try {
    results = ZXing::ReadBarcodes(view, hints);
  } catch (const std::exception& e) {
    // The reader throws on some frames (its Aztec detector can index past a list's end): such a
    // frame holds no code, and the camera goes on with the next one.
    logWarning(std::string("code camera: a frame the reader could not take: ") + e.what());
    return found;
  }
  for (const auto& result : results) {
    if (!result.isValid()) continue;
    auto text = result.text();
    if (auto type = typeOf(result.format(), text, types)) found.push_back({*type, std::move(text)});
  }
  return found;
}

Rect CodeCamera::interestInPixels(int frameWidth, int frameHeight) const {
  // Device space is the picture turned a quarter: its x runs down the picture, its y across.
  const Rect r(interest_.y() * frameWidth, interest_.x() * frameHeight, interest_.height() * frameWidth,
               interest_.width() * frameHeight);
  return r.intersection(Rect(0, 0, frameWidth, frameHeight));
}

void CodeCamera::setObjectsHandler(ObjectsHandler handler, const void* owner) {
  handler_ = std::move(handler);
  owner_ = owner;
}

void CodeCamera::setHandler(Handler handler, const void* owner) {
  if (!handler) {
    setObjectsHandler(nullptr, owner);
    return;
  }
  setObjectsHandler(
      [handler = std::move(handler)](const std::vector<MetadataObject>& objects) {
        if (!objects.empty() && objects.front().code) handler(*objects.front().code);
      },
      owner);
}

bool CodeCamera::hasAccess() {
  auto camera = CameraSource::shared();
  return camera->isAvailable() && camera->authorization() == MediaAuthorization::Authorized;
}

std::size_t CodeCamera::showScene(const Image& frame) {
  if (!running_ || !hasAccess() || frame.isEmpty()) return 0;
  const Rect region = interestInPixels(frame.pixelWidth(), frame.pixelHeight());
  const int x0 = static_cast<int>(std::ceil(region.x() - 1e-9));
  const int y0 = static_cast<int>(std::ceil(region.y() - 1e-9));
  const int x1 = static_cast<int>(std::floor(region.maxX() + 1e-9));
  const int y1 = static_cast<int>(std::floor(region.maxY() + 1e-9));
  if (x1 <= x0 || y1 <= y0) return 0;
  auto inside = frame.cropped(x0, y0, x1 - x0, y1 - y0);
  if (!inside) return 0;
  auto codes = readCodes(*inside, allowed_);
  if (codes.empty()) return 0;
  std::vector<MetadataObject> objects;
  for (auto& code : codes) objects.push_back(MetadataObject::of(std::move(code)));
  report(std::move(objects));
  return codes.size();
}

Image CodeCamera::frameHolding(const Image& picture) const {
  // The region gets the picture with a fifth of its size around it; the frame around the region
  // follows from the region's fractions (a region of nothing gets a frame of the picture alone).
  const int margin = std::max(picture.pixelWidth(), picture.pixelHeight()) / 5 + 8;
  const int held = picture.pixelWidth() + 2 * margin;
  const int heldHigh = picture.pixelHeight() + 2 * margin;
  const double fw = interest_.height(), fh = interest_.width();
  if (fw <= 0 || fh <= 0) return Image(held, heldHigh, 1, Color::rgb255(128, 128, 128));
  const int width = std::min(Image::kMaxSide, static_cast<int>(std::ceil(held / std::min(1.0, fw))));
  const int height = std::min(Image::kMaxSide, static_cast<int>(std::ceil(heldHigh / std::min(1.0, fh))));
  Image frame(width, height, 1, Color::rgb255(128, 128, 128));
  const Rect region = interestInPixels(width, height);
  const int left = static_cast<int>(std::round(region.midX() - picture.pixelWidth() / 2.0));
  const int top = static_cast<int>(std::round(region.midY() - picture.pixelHeight() / 2.0));
  // A held picture is a card: white around it (half the margin) and under what it leaves
  // transparent, so a code printed to its edge still has its quiet zone.
  const int paper = margin / 2;
  for (int y = -paper; y < picture.pixelHeight() + paper; ++y) {
    for (int x = -paper; x < picture.pixelWidth() + paper; ++x) {
      const int fxp = left + x, fyp = top + y;
      if (fxp < 0 || fyp < 0 || fxp >= width || fyp >= height) continue;
      const bool inside = x >= 0 && y >= 0 && x < picture.pixelWidth() && y < picture.pixelHeight();
      const Color c = inside ? picture.pixel(x, y) : Color::whiteColor();
      frame.setPixel(fxp, fyp, Color::rgb(c.red * c.alpha + (1 - c.alpha), c.green * c.alpha + (1 - c.alpha),
                                           c.blue * c.alpha + (1 - c.alpha)));
    }
  }
  return frame;
}

std::size_t CodeCamera::showFrame(const Image& picture) {
  if (picture.isEmpty()) return 0;
  return showScene(frameHolding(picture));
}

bool CodeCamera::deliverObjects(std::vector<MetadataObject> objects) {
  if (!running_ || !hasAccess()) return false;
  report(std::move(objects));
  return true;
}

void CodeCamera::report(std::vector<MetadataObject> objects) {
  std::weak_ptr<CodeCamera> weak = weak_from_this();
  RunLoop::main().post([weak, objects = std::move(objects)] {
    auto self = weak.lock();
    // A camera stopped after the frame was read reports nothing.
    if (!self || !self->running_ || !self->handler_) return;
    auto handler = self->handler_;
    handler(objects);
  });
}

}  // namespace platform
