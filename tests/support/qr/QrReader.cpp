/*
 * Flattens an image to 8-bit gray over white and has zbar search it for QR symbols, returning the
 * data of each. An empty image, a scan error and a picture without symbols all give an empty list.
 */
#include "tests/support/qr/QrReader.h"

#include <zbar.h>

#include <cstdint>
#include <memory>

namespace mztest {

std::vector<std::string> readQrCodes(const platform::Image& image) {
  std::vector<std::string> found;
  if (image.isEmpty()) return found;
  const int w = image.pixelWidth();
  const int h = image.pixelHeight();
  // zbar frees the buffer itself when given a cleanup handler; keep ownership here instead.
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = image.pixelBytes(x, y);
      const double a = p[3] / 255.0;
      const double lum = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      // Blends the brightness with white by alpha; 0.5 turns the cast into rounding. Opaque black
      // gives 0, and a fully transparent pixel gives 255 whatever its colour.
      gray[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(lum * a + 255.0 * (1 - a) + 0.5);
    }
  }
  std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t*)> scanner(
      zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
  // The order matters: ZBAR_NONE switches off every symbology, and the next call turns QR alone
  // back on.
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t*)> frame(zbar::zbar_image_create(),
                                                                           zbar::zbar_image_destroy);
  zbar::zbar_image_set_format(frame.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(frame.get(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  // zbar reads gray in place, so the vector must outlive the scan.
  zbar::zbar_image_set_data(frame.get(), gray.data(), gray.size(), nullptr);
  if (zbar::zbar_scan_image(scanner.get(), frame.get()) > 0) {
    for (auto* s = zbar::zbar_image_first_symbol(frame.get()); s; s = zbar::zbar_symbol_next(s)) {
      // The explicit length keeps data that contains zero bytes whole.
      found.emplace_back(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s));
    }
  }
  return found;
}

}  // namespace mztest
