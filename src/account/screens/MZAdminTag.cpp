/*
 * Draws the tag into an in-memory image at the main screen's scale: the buffer is sized in pixels,
 * while the drawing calls use points.
 */
#include "account/screens/MZAdminTag.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Screen.h"

std::shared_ptr<platform::Image> MZAdminTag::seniorTagImage() {
  const platform::Size size{36, 16};
  const double scale = platform::Screen::main().scale();
  auto image = std::make_shared<platform::Image>(platform::Image::pixelsFor(size.width, scale),
                                                 platform::Image::pixelsFor(size.height, scale), scale);
  // Nothing can be drawn without pixels; the caller still gets a non-null image.
  if (image->isEmpty()) return image;
  platform::Canvas canvas(*image);
  canvas.fillRoundedRect({0, 0, size.width, size.height}, 3, platform::Color::rgb255(255, 80, 80));
  canvas.drawText("高级", {0, 1, size.width, size.height - 2}, platform::Font::system(10), platform::Color::whiteColor(),
                  platform::TextAlignment::Center);
  return image;
}
