#include "platform/media/CodeCamera.h"

// The reader's texts as UTF-8 (its default is still wide text).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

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

std::size_t CodeCamera::showFrame(const Image& frame) {
  if (!running_) return 0;
  auto codes = readCodes(frame, allowed_);
  std::weak_ptr<CodeCamera> weak = weak_from_this();
  for (auto& code : codes) {
    // A camera stopped by an earlier report of this frame reports no more.
    RunLoop::main().post([weak, code] {
      auto self = weak.lock();
      if (self && self->running_ && self->handler_) self->handler_(code);
    });
  }
  return codes.size();
}

}  // namespace platform
