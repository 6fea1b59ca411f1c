#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace platform {

inline constexpr const char* kImageErrorDomain = "platform.image";

// RGBA pixels, 8 bits per channel, alpha not premultiplied, rows top to bottom, with the scale
// that maps points to pixels (an image of 10 x 10 points at scale 2 holds 20 x 20 pixels).
class Image {
 public:
  Image() = default;
  Image(int pixelWidth, int pixelHeight, double scale = 1, Color fill = Color::clear());
  // Pixel memory comes from and goes back to the pixel pool (PixelPool.h).
  Image(const Image& other);
  Image(Image&& other) noexcept = default;
  Image& operator=(const Image& other);
  Image& operator=(Image&& other) noexcept;
  ~Image();

  // Sides are kept within this many pixels, whatever size is asked for.
  static constexpr int kMaxSide = 16384;
  // Pixels for a length in points; negative or non-finite lengths give 0.
  static int pixelsFor(double points, double scale);
  // An image of `size` points at `scale` filled with one colour.
  static std::shared_ptr<Image> withColor(Color color, Size size = {1, 1}, double scale = 1);

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  double scale() const { return scale_; }
  void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
  Size size() const { return {width_ / scale_, height_ / scale_}; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }

  // Name under which a bundle image was loaded; empty for drawn images.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // The parts along the edges (in points) that keep their size when the image is drawn larger or
  // smaller: only the middle stretches, so a bubble's pointer and corners keep their shape.
  const EdgeInsets& capInsets() const { return capInsets_; }
  void setCapInsets(EdgeInsets insets) { capInsets_ = insets; }
  // A copy that stretches only between the caps.
  std::shared_ptr<Image> resizable(EdgeInsets capInsets) const;

  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color c);
  const std::uint8_t* pixelBytes(int x, int y) const { return &pixels_[index(x, y)]; }
  std::uint8_t* pixelBytes(int x, int y) { return &pixels_[index(x, y)]; }

  // A part of the image given in pixels, clipped to the image; an empty part is an error.
  Result<Image> cropped(int x, int y, int w, int h) const;
  // Resampled (bilinear) to the given pixel size, keeping the scale; sides beyond kMaxSide are refused.
  Result<Image> scaled(int pixelWidth, int pixelHeight) const;
  // Every pixel that is not fully transparent at full alpha; used by tests and the tinting code.
  bool isFullyTransparent() const;

  friend bool operator==(const Image& a, const Image& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.scale_ == b.scale_ && a.pixels_ == b.pixels_;
  }

 private:
  std::size_t index(int x, int y) const { return (static_cast<std::size_t>(y) * width_ + x) * 4; }
  int width_ = 0;
  int height_ = 0;
  double scale_ = 1;
  std::vector<std::uint8_t> pixels_;
  std::string name_;
  EdgeInsets capInsets_;
};

}  // namespace platform
