/*
 * Keeps an image's RGBA bytes in buffers borrowed from the shared PixelPool and builds new images
 * from them by filling, copying, cropping and resampling. The constructors take a buffer, and the
 * destructor and move assignment give it back. Cropping and scaling check their arguments first,
 * then write into a fresh image, so the source is untouched and bad sizes come back as errors.
 * Both results keep the scale but not the name or cap insets.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/PixelPool.h"

namespace platform {

// Sides are clamped before the byte count is worked out, so the buffer matches the stored sides
// rather than the requested ones. A scale that is zero, negative or NaN becomes 1.
Image::Image(int pixelWidth, int pixelHeight, double scale, Color fill)
    : width_(std::clamp(pixelWidth, 0, kMaxSide)), height_(std::clamp(pixelHeight, 0, kMaxSide)), scale_(scale > 0 ? scale : 1) {
  const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 4;
  pixels_ = PixelPool::shared().take(bytes);
  // resize zeroes just the elements it adds, so the early return below needs the pool's vector to
  // arrive with size zero.
  pixels_.resize(bytes);
  const std::uint8_t px[4] = {fill.red8(), fill.green8(), fill.blue8(), fill.alpha8()};
  // The resize has already written zeros.
  if ((px[0] | px[1] | px[2] | px[3]) == 0) return;
  for (std::size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + static_cast<long>(i));
}

Image::Image(const Image& other)
    : width_(other.width_), height_(other.height_), scale_(other.scale_), pixels_(PixelPool::shared().take(other.pixels_.size())),
      name_(other.name_), capInsets_(other.capInsets_) {
  pixels_.assign(other.pixels_.begin(), other.pixels_.end());
}

// The copy is made in full before move assignment replaces anything, so a failed allocation leaves
// this image as it was.
Image& Image::operator=(const Image& other) {
  if (this != &other) *this = Image(other);
  return *this;
}

Image& Image::operator=(Image&& other) noexcept {
  // Without this check, self-assignment would give away the very pixels it is meant to keep.
  if (this == &other) return *this;
  // The old buffer goes to the pool before the incoming one takes its place; otherwise it would
  // not be reused.
  PixelPool::shared().give(std::move(pixels_));
  width_ = other.width_;
  height_ = other.height_;
  scale_ = other.scale_;
  pixels_ = std::move(other.pixels_);
  name_ = std::move(other.name_);
  capInsets_ = other.capInsets_;
  return *this;
}

Image::~Image() { PixelPool::shared().give(std::move(pixels_)); }

std::shared_ptr<Image> Image::resizable(EdgeInsets capInsets) const {
  auto copy = std::make_shared<Image>(*this);
  copy->setCapInsets(capInsets);
  return copy;
}

int Image::pixelsFor(double points, double scale) {
  // Rounds up so a fractional length is fully covered: 10.2 points at scale 2 is 20.4, giving 21
  // pixels.
  const double px = std::ceil(points * (scale > 0 ? scale : 1));
  if (!std::isfinite(px) || px <= 0) return 0;
  // The limit is applied while the value is still a double, because converting one beyond int's
  // range is undefined.
  return static_cast<int>(std::min(px, static_cast<double>(kMaxSide)));
}

std::shared_ptr<Image> Image::withColor(Color color, Size size, double scale) {
  const double s = scale > 0 ? scale : 1;
  return std::make_shared<Image>(pixelsFor(size.width, s), pixelsFor(size.height, s), s, color);
}

Color Image::pixel(int x, int y) const {
  // Reads outside the image give clear, and setPixel ignores writes there, so callers may run over
  // the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  const auto* p = &pixels_[index(x, y)];
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

void Image::setPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  auto* p = &pixels_[index(x, y)];
  p[0] = c.red8();
  p[1] = c.green8();
  p[2] = c.blue8();
  p[3] = c.alpha8();
}

Result<Image> Image::cropped(int x, int y, int w, int h) const {
  // Clipping moves the near edge without shifting the far one: x = -5 with w = 20 keeps columns 0
  // to 14.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(width_, x + std::max(0, w)), y1 = std::min(height_, y + std::max(0, h));
  if (x1 <= x0 || y1 <= y0) return Error(kImageErrorDomain, 1, "crop rectangle lies outside the image");
  Image out(x1 - x0, y1 - y0, scale_);
  for (int row = y0; row < y1; ++row) {
    std::copy_n(&pixels_[index(x0, row)], static_cast<std::size_t>(x1 - x0) * 4, out.pixelBytes(0, row - y0));
  }
  return out;
}

Result<Image> Image::scaled(int pw, int ph) const {
  if (pw <= 0 || ph <= 0) return Error(kImageErrorDomain, 2, "target size must be positive");
  // The result would be clamped to this, and the rows below written past it.
  if (pw > kMaxSide || ph > kMaxSide) return Error(kImageErrorDomain, 2, "target size larger than an image may be");
  // This must come before the sampling: a side of 0 would give clamp an upper bound of -1, below
  // its lower bound.
  if (isEmpty()) return Error(kImageErrorDomain, 3, "cannot scale an empty image");
  Image out(pw, ph, scale_);
  const double sx = static_cast<double>(width_) / pw, sy = static_cast<double>(height_) / ph;
  for (int y = 0; y < ph; ++y) {
    // Maps pixel centres, not corners. Halving 4 rows to 2 puts row 0 at 0.5 * 2 - 0.5 = 0.5, an
    // even mix of source rows 0 and 1. Enlarging can land outside the first or last centre, hence
    // the clamp.
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, static_cast<double>(height_ - 1));
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, height_ - 1);
    const double ty = fy - y0;
    for (int x = 0; x < pw; ++x) {
      const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, static_cast<double>(width_ - 1));
      // At the last column both taps are the same pixel, and tx is 0 there, so the repeat adds
      // nothing.
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, width_ - 1);
      const double tx = fx - x0;
      auto* o = out.pixelBytes(x, y);
      // Weights on premultiplied values, so transparent neighbours do not bleed their colour.
      double acc[4] = {0, 0, 0, 0};
      // The four weights sum to 1.
      const struct { int x, y; double w; } taps[4] = {
          {x0, y0, (1 - tx) * (1 - ty)}, {x1, y0, tx * (1 - ty)}, {x0, y1, (1 - tx) * ty}, {x1, y1, tx * ty}};
      for (const auto& t : taps) {
        const auto* p = pixelBytes(t.x, t.y);
        const double a = p[3] / 255.0 * t.w;
        acc[0] += p[0] * a;
        acc[1] += p[1] * a;
        acc[2] += p[2] * a;
        acc[3] += a;
      }
      // Dividing by the summed alpha undoes the premultiplying. Opaque red mixed equally with a
      // clear pixel sums to 127.5 red and 0.5 alpha, which gives red 255 and alpha 128. Adding 0.5
      // makes the truncating cast round.
      for (int c = 0; c < 3; ++c) o[c] = acc[3] > 0 ? static_cast<std::uint8_t>(std::clamp(acc[c] / acc[3] + 0.5, 0.0, 255.0)) : 0;
      o[3] = static_cast<std::uint8_t>(std::clamp(acc[3] * 255.0 + 0.5, 0.0, 255.0));
    }
  }
  return out;
}

bool Image::isFullyTransparent() const {
  // Starts at 3 to visit alpha bytes only; colour left under zero alpha does not count, and an
  // image without pixels returns true.
  for (std::size_t i = 3; i < pixels_.size(); i += 4) {
    if (pixels_[i] != 0) return false;
  }
  return true;
}

}  // namespace platform
