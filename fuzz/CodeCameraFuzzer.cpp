// The camera's code reader against arbitrary frames: the first two bytes give the size (at most
// 64 x 64), the rest the grey levels and alpha of the pixels, repeated as needed.
#include <cstdint>

#include "fuzz/QuietLog.h"
#include "platform/graphics/Image.h"
#include "platform/media/CodeCamera.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  if (size < 3) return 0;
  const int width = 1 + data[0] % 64;
  const int height = 1 + data[1] % 64;
  platform::Image frame(width, height);
  std::size_t at = 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double level = data[at] / 255.0;
      const double alpha = data[(at + 1 < size) ? at + 1 : 2] / 255.0;
      frame.setPixel(x, y, platform::Color::white(level, alpha));
      at = at + 2 < size ? at + 2 : 2;
    }
  }
  using T = platform::MachineCodeType;
  (void)platform::CodeCamera::readCodes(frame, {T::Aztec, T::Code128, T::Code39, T::Code39Mod43, T::EAN13, T::EAN8,
                                                T::PDF417, T::QR});
  (void)platform::CodeCamera::readCodes(frame, {T::Code39Mod43});
  return 0;
}
