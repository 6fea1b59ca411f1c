/*
 * Recolours an image by drawing it into a new bitmap and filling that bitmap through the drawn
 * alpha.
 */
#include "ui/UIImage+TintColor.h"

#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Screen.h"

std::shared_ptr<platform::Image> tintedImageWithColor(const platform::Image& image, platform::Color color) {
  const double scale = platform::Screen::main().scale();
  const platform::Size size = image.size();
  // Rounds up to whole pixels; taking off 1e-9 stops floating-point error from adding one, so
  // 30.0000000001 gives 30, not 31.
  auto out = std::make_shared<platform::Image>(static_cast<int>(std::ceil(size.width * scale - 1e-9)),
                                               static_cast<int>(std::ceil(size.height * scale - 1e-9)), scale);
  if (out->isEmpty()) return out;
  platform::Canvas canvas(*out);
  canvas.drawImage(image, platform::Rect(0, 0, size.width, size.height));
  // SourceIn scales the fill by the alpha already on the canvas, so the image has to be drawn
  // first.
  canvas.setBlendMode(platform::BlendMode::SourceIn);
  canvas.fillRect(platform::Rect(0, 0, size.width, size.height), color);
  return out;
}
