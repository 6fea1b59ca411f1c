#include "platform/media/CodeCamera.h"

#include <zbar.h>

#include <algorithm>
#include <cstdint>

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
  zbar::zbar_symbol_type_t symbol;
};

// Code 39 with its mod-43 check character is Code 39 to the reader; the check is the reader's.
constexpr Symbology kSymbologies[] = {
    {MachineCodeType::Code128, zbar::ZBAR_CODE128}, {MachineCodeType::Code39, zbar::ZBAR_CODE39},
    {MachineCodeType::Code39Mod43, zbar::ZBAR_CODE39}, {MachineCodeType::EAN13, zbar::ZBAR_EAN13},
    {MachineCodeType::EAN8, zbar::ZBAR_EAN8}, {MachineCodeType::PDF417, zbar::ZBAR_PDF417},
    {MachineCodeType::QR, zbar::ZBAR_QRCODE},
};

bool allowed(const std::vector<MachineCodeType>& types, MachineCodeType t) {
  return std::find(types.begin(), types.end(), t) != types.end();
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
  std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t*)> scanner(
      zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  for (const auto& s : kSymbologies) {
    if (allowed(types, s.type)) zbar::zbar_image_scanner_set_config(scanner.get(), s.symbol, zbar::ZBAR_CFG_ENABLE, 1);
  }
  std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t*)> frame(zbar::zbar_image_create(),
                                                                           zbar::zbar_image_destroy);
  zbar::zbar_image_set_format(frame.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(frame.get(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  // No cleanup handler: the buffer stays ours and outlives the zbar image.
  zbar::zbar_image_set_data(frame.get(), gray.data(), gray.size(), nullptr);
  if (zbar::zbar_scan_image(scanner.get(), frame.get()) <= 0) return found;
  for (auto* s = zbar::zbar_image_first_symbol(frame.get()); s; s = zbar::zbar_symbol_next(s)) {
    const auto symbol = zbar::zbar_symbol_get_type(s);
    for (const auto& known : kSymbologies) {
      if (known.symbol != symbol || !allowed(types, known.type)) continue;
      found.push_back({known.type, std::string(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s))});
      break;
    }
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
