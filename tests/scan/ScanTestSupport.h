#pragma once

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/media/CodeCamera.h"
#include "platform/ui/View.h"
#include "ui/MZQRCodeViewController.h"

namespace scantest {

// A QR code as the QR writer of the kit draws it.
inline platform::Image qrPicture(const std::string& text, double side = 100) {
  auto picture = MZQRCodeViewController::p_drawQRCodeWithString(text, side);
  return picture ? *picture : platform::Image();
}

// A Code 128 label drawn by a barcode writer, black on white.
inline platform::Image code128Picture(const std::string& text, int width = 360, int height = 110) {
  const auto bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).setMargin(10).encode(text, width, height);
  platform::Image picture(bits.width(), bits.height(), 1, platform::Color::whiteColor());
  for (int y = 0; y < bits.height(); ++y) {
    for (int x = 0; x < bits.width(); ++x) {
      if (bits.get(x, y)) picture.setPixel(x, y, platform::Color::black());
    }
  }
  return picture;
}

// What the camera sees for a view: a frame of the view's size in points (one pixel a point), grey,
// with the picture on white paper (8 pixels around it) centred on a point of the view.
inline platform::Image frameOfView(const platform::View& view, const platform::Image& picture, platform::Point centre) {
  const auto size = view.frame().size;
  platform::Image frame(static_cast<int>(size.width), static_cast<int>(size.height), 1, platform::Color::rgb255(128, 128, 128));
  constexpr int kPaper = 8;
  const int left = static_cast<int>(centre.x - picture.pixelWidth() / 2.0);
  const int top = static_cast<int>(centre.y - picture.pixelHeight() / 2.0);
  for (int y = -kPaper; y < picture.pixelHeight() + kPaper; ++y) {
    for (int x = -kPaper; x < picture.pixelWidth() + kPaper; ++x) {
      const int fx = left + x, fy = top + y;
      if (fx < 0 || fy < 0 || fx >= frame.pixelWidth() || fy >= frame.pixelHeight()) continue;
      const bool inside = x >= 0 && y >= 0 && x < picture.pixelWidth() && y < picture.pixelHeight();
      const auto c = inside ? picture.pixel(x, y) : platform::Color::whiteColor();
      frame.setPixel(fx, fy, c.alpha < 0.5 ? platform::Color::whiteColor() : c);
    }
  }
  return frame;
}

}  // namespace scantest
