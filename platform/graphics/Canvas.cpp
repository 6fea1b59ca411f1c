#include "platform/graphics/Canvas.h"

#include "platform/graphics/DrawRecorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/PixelPool.h"

namespace platform {

namespace {

// The one image whose drawing is told, and to whom; a character's box is told as a glyph, not as a fill.
thread_local const Image* recordedTarget = nullptr;
thread_local DrawRecorder* activeRecorder = nullptr;
thread_local bool recordingGlyph = false;

}  // namespace

void setDrawRecorder(const Image* target, DrawRecorder* r) {
  recordedTarget = r ? target : nullptr;
  activeRecorder = r;
}

DrawRecorder* drawRecorderFor(const Image& target) { return recordedTarget == &target ? activeRecorder : nullptr; }


bool insideRoundedRect(const Rect& r, double radius, double x, double y, unsigned corners) {
  if (x < r.minX() || x >= r.maxX() || y < r.minY() || y >= r.maxY()) return false;
  const double rad = std::min({radius, r.width() * 0.5, r.height() * 0.5});
  if (rad <= 0) return true;
  const double cx = std::clamp(x, r.minX() + rad, r.maxX() - rad);
  const double cy = std::clamp(y, r.minY() + rad, r.maxY() - rad);
  if (cx == x || cy == y) return true;
  const unsigned corner = y < cy ? (x < cx ? kCornerTopLeft : kCornerTopRight) : (x < cx ? kCornerBottomLeft : kCornerBottomRight);
  if (!(corners & corner)) return true;
  const double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= rad * rad;
}

Canvas::Canvas(Image& target) : target_(target) {}

void Canvas::save() { saved_.push_back(state_); }

void Canvas::restore() {
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
}

void Canvas::translate(double dx, double dy) {
  state_.tx += dx;
  state_.ty += dy;
}

void Canvas::clip(const Rect& rect, double cornerRadius, unsigned corners) {
  state_.clips.push_back({rect.offsetBy(state_.tx, state_.ty), cornerRadius, corners});
}

void Canvas::setAlpha(double alpha) { state_.alpha = std::clamp(alpha, 0.0, 1.0); }

void Canvas::setShadow(Point offset, double blur, Color color) { state_.shadow = Shadow{offset, blur, color}; }

bool Canvas::clipped(double x, double y) const {
  for (const auto& c : state_.clips) {
    if (!insideRoundedRect(c.rect, c.radius, x, y, c.corners)) return true;
  }
  return false;
}

namespace {

// The mean colour of an image's pixels inside a rectangle of its points, read on a grid of five by
// five (a character's box is a dozen pixels across), weighed by alpha: a clear pixel adds no colour.
Color meanUnder(const Image& target, const Rect& placed) {
  constexpr int kGrid = 5;
  const double s = target.scale();
  double r = 0, g = 0, b = 0, a = 0;
  int n = 0;
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const int x = static_cast<int>(std::floor((placed.minX() + placed.width() * (i + 0.5) / kGrid) * s));
      const int y = static_cast<int>(std::floor((placed.minY() + placed.height() * (j + 0.5) / kGrid) * s));
      if (x < 0 || y < 0 || x >= target.pixelWidth() || y >= target.pixelHeight()) continue;
      const Color c = target.pixel(x, y);
      r += c.red * c.alpha;
      g += c.green * c.alpha;
      b += c.blue * c.alpha;
      a += c.alpha;
      ++n;
    }
  }
  if (n == 0 || a <= 0) return Color::clear();
  return {r / a, g / a, b / a, a / n};
}

}  // namespace

void Canvas::blend(std::uint8_t* dst, Color src) const {
  if (replaces(src.alpha)) {
    // What the sums below give for a source of full alpha, without them.
    dst[0] = src.red8();
    dst[1] = src.green8();
    dst[2] = src.blue8();
    dst[3] = 255;
    return;
  }
  if (state_.blend == BlendMode::Normal && dst[3] != 0 && std::clamp(src.alpha * state_.alpha, 0.0, 1.0) == 0) {
    // Nothing over something leaves it as it is (over a fully transparent pixel the sums clear
    // its colour, so that case still takes them).
    return;
  }
  const double sa = std::clamp(src.alpha * state_.alpha, 0.0, 1.0);
  const double da = dst[3] / 255.0;
  const double sc[3] = {src.red, src.green, src.blue};
  double outA = 0;
  double out[3] = {0, 0, 0};
  switch (state_.blend) {
    case BlendMode::Normal:
      outA = sa + da * (1 - sa);
      for (int i = 0; i < 3; ++i) out[i] = outA > 0 ? (sc[i] * sa + dst[i] / 255.0 * da * (1 - sa)) / outA : 0;
      break;
    case BlendMode::SourceIn:
      outA = sa * da;
      for (int i = 0; i < 3; ++i) out[i] = sc[i];
      break;
    case BlendMode::Copy:
      outA = sa;
      for (int i = 0; i < 3; ++i) out[i] = sc[i];
      break;
  }
  Color c{out[0], out[1], out[2], outA};
  dst[0] = c.red8();
  dst[1] = c.green8();
  dst[2] = c.blue8();
  dst[3] = c.alpha8();
}

Canvas::PixelSpan Canvas::pixelSpan(const Rect& bounds) const {
  const double s = target_.scale();
  const Rect dev = bounds.offsetBy(state_.tx, state_.ty);
  // Clamp in floating point first: a runaway layout value must not overflow the cast.
  auto pixelRange = [](double v, int limit) {
    if (!std::isfinite(v)) return v > 0 ? limit : 0;
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
  };
  return {pixelRange(std::floor(dev.minX() * s), target_.pixelWidth()),
          pixelRange(std::floor(dev.minY() * s), target_.pixelHeight()),
          pixelRange(std::ceil(dev.maxX() * s), target_.pixelWidth()),
          pixelRange(std::ceil(dev.maxY() * s), target_.pixelHeight())};
}

bool Canvas::replaces(double sourceAlpha) const {
  // Over or in place of anything, a source of full alpha leaves exactly its own colour.
  return state_.blend != BlendMode::SourceIn && std::clamp(sourceAlpha * state_.alpha, 0.0, 1.0) == 1.0;
}

template <class Covers>
void Canvas::paint(const Rect& bounds, Covers covers) {
  const double s = target_.scale();
  const auto span = pixelSpan(bounds);
  for (int py = span.y0; py < span.y1; ++py) {
    for (int px = span.x0; px < span.x1; ++px) {
      const double x = (px + 0.5) / s, y = (py + 0.5) / s;
      if (clipped(x, y)) continue;
      const auto c = covers(x - state_.tx, y - state_.ty);
      if (c) blend(target_.pixelBytes(px, py), *c);
    }
  }
}

void Canvas::fill(Color color) {
  const Rect all(-state_.tx, -state_.ty, target_.size().width, target_.size().height);
  fillRect(all, color);
}

void Canvas::fillRect(const Rect& rect, Color color) { fillRoundedRect(rect, 0, color); }

void Canvas::fillRoundedRect(const Rect& rect, double radius, Color color) {
  if (auto* recorder = drawRecorderFor(target_); recorder && !recordingGlyph) {
    Rect area = rect.offsetBy(state_.tx, state_.ty);
    for (const auto& c : state_.clips) area = area.intersection(c.rect);
    recorder->painted(area, color.alpha * state_.alpha, nullptr);
  }
  if (state_.shadow) {
    const auto sh = *state_.shadow;
    const Rect r = rect.offsetBy(sh.offset.x, sh.offset.y);
    paint(r, [&](double x, double y) { return insideRoundedRect(r, radius, x, y) ? std::optional(sh.color) : std::nullopt; });
  }
  if (radius <= 0 && state_.clips.empty() && replaces(color.alpha)) {
    fillOpaqueRect(rect, color);
    return;
  }
  paint(rect, [&](double x, double y) { return insideRoundedRect(rect, radius, x, y) ? std::optional(color) : std::nullopt; });
}

void Canvas::fillOpaqueRect(const Rect& rect, Color color) {
  const double s = target_.scale();
  const auto span = pixelSpan(rect);
  // The pixels whose centres lie inside form one block; the same test as insideRoundedRect's.
  int x0 = span.x1, x1 = span.x0, y0 = span.y1, y1 = span.y0;
  for (int px = span.x0; px < span.x1; ++px) {
    const double x = (px + 0.5) / s - state_.tx;
    if (x < rect.minX() || x >= rect.maxX()) continue;
    x0 = std::min(x0, px);
    x1 = px + 1;
  }
  for (int py = span.y0; py < span.y1; ++py) {
    const double y = (py + 0.5) / s - state_.ty;
    if (y < rect.minY() || y >= rect.maxY()) continue;
    y0 = std::min(y0, py);
    y1 = py + 1;
  }
  if (x0 >= x1 || y0 >= y1) return;
  const Color opaque{color.red, color.green, color.blue, 1};
  const std::uint8_t bytes[4] = {opaque.red8(), opaque.green8(), opaque.blue8(), opaque.alpha8()};
  std::uint8_t* first = target_.pixelBytes(x0, y0);
  for (int px = x0; px < x1; ++px) std::memcpy(first + 4 * (px - x0), bytes, 4);
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(x1 - x0);
  for (int py = y0 + 1; py < y1; ++py) std::memcpy(target_.pixelBytes(x0, py), first, rowBytes);
}

void Canvas::strokeRoundedRect(const Rect& rect, double radius, double lineWidth, Color color) {
  if (lineWidth <= 0) return;
  const double h = lineWidth * 0.5;
  const Rect outer(rect.x() - h, rect.y() - h, rect.width() + lineWidth, rect.height() + lineWidth);
  const Rect inner(rect.x() + h, rect.y() + h, rect.width() - lineWidth, rect.height() - lineWidth);
  paint(outer,
        [&](double x, double y) {
          const bool in = insideRoundedRect(outer, radius + h, x, y) &&
                          !(inner.width() > 0 && inner.height() > 0 && insideRoundedRect(inner, std::max(0.0, radius - h), x, y));
          return in ? std::optional(color) : std::nullopt;
        });
}

void Canvas::drawImage(const Image& image, const Rect& rect) {
  if (image.isEmpty() || rect.isEmpty()) return;
  if (auto* recorder = drawRecorderFor(target_)) {
    Rect area = rect.offsetBy(state_.tx, state_.ty);
    for (const auto& c : state_.clips) area = area.intersection(c.rect);
    recorder->painted(area, state_.alpha, &image);
  }
  // Text blends the same few edge pixels of its glyphs over the same background again and again.
  // A blend depends only on the two pixels, the group alpha and the mode, so recent ones are kept.
  struct Blended {
    std::uint32_t source = 0, under = 0, out = 0;
    double alpha = -1;
    BlendMode mode = BlendMode::Normal;
  };
  thread_local std::array<Blended, 1024> remembered;
  auto blendRemembered = [this](std::uint8_t* d, const std::uint8_t* p) {
    std::uint32_t source, under;
    std::memcpy(&source, p, 4);
    std::memcpy(&under, d, 4);
    Blended& slot = remembered[((source * 0x9E3779B1u) ^ (under * 0x85EBCA77u)) >> 22];
    if (slot.source == source && slot.under == under && slot.alpha == state_.alpha && slot.mode == state_.blend) {
      std::memcpy(d, &slot.out, 4);
      return;
    }
    blend(d, Color{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0});
    slot = {source, under, 0, state_.alpha, state_.blend};
    std::memcpy(&slot.out, d, 4);
  };
  const double s = target_.scale();
  const auto span = pixelSpan(rect);
  const EdgeInsets caps = image.capInsets();
  // The source pixel a point `offset` into the drawn length samples: proportional, or with caps
  // that keep their size at either end and a middle that stretches (when the caps fit both).
  auto sample = [&image](double offset, double length, int pixels, double startCap, double endCap) {
    const double picture = pixels / image.scale();
    const bool capped = (startCap > 0 || endCap > 0) && startCap + endCap < length && startCap + endCap < picture;
    if (!capped) return std::clamp(static_cast<int>(offset / length * pixels), 0, pixels - 1);
    double at = 0;
    if (offset < startCap) at = offset;
    else if (offset >= length - endCap) at = picture - (length - offset);
    else at = startCap + (offset - startCap) / (length - startCap - endCap) * (picture - startCap - endCap);
    return std::clamp(static_cast<int>(at * image.scale()), 0, pixels - 1);
  };
  // Nearest source column and row of each target pixel, sampled at its centre; the pixels inside
  // the rectangle form one block.
  std::vector<int> columns;
  columns.reserve(static_cast<std::size_t>(std::max(0, span.x1 - span.x0)));
  int x0 = span.x1;
  for (int px = span.x0; px < span.x1; ++px) {
    const double x = (px + 0.5) / s - state_.tx;
    if (!(x >= rect.minX() && x < rect.maxX())) continue;
    if (x0 == span.x1) x0 = px;
    columns.push_back(sample(x - rect.x(), rect.width(), image.pixelWidth(), caps.left, caps.right));
  }
  const int x1 = x0 + static_cast<int>(columns.size());
  if (columns.empty()) return;
  const bool clips = !state_.clips.empty();
  // Opaque source pixels are copied as they are; only the others go through the blend.
  const bool copyOpaque = replaces(1);
  int previousRow = -1;
  bool previousCopied = false;
  for (int py = span.y0; py < span.y1; ++py) {
    const double y = (py + 0.5) / s - state_.ty;
    if (!(y >= rect.minY() && y < rect.maxY())) continue;
    const int sy = sample(y - rect.y(), rect.height(), image.pixelHeight(), caps.top, caps.bottom);
    std::uint8_t* row = target_.pixelBytes(x0, py);
    // A row made only of copies is the same again for the next row that samples the same source row.
    if (sy == previousRow && previousCopied) {
      std::memcpy(row, target_.pixelBytes(x0, py - 1), 4 * static_cast<std::size_t>(x1 - x0));
      continue;
    }
    const std::uint8_t* source = image.pixelBytes(0, sy);
    bool copied = !clips && copyOpaque;
    for (int px = x0; px < x1; ++px) {
      if (clips && clipped((px + 0.5) / s, (py + 0.5) / s)) continue;
      const std::uint8_t* p = source + 4 * static_cast<std::size_t>(columns[static_cast<std::size_t>(px - x0)]);
      std::uint8_t* d = row + 4 * static_cast<std::size_t>(px - x0);
      if (copyOpaque && p[3] == 255) {
        std::memcpy(d, p, 4);
      } else {
        blendRemembered(d, p);
        copied = false;
      }
    }
    previousRow = sy;
    previousCopied = copied;
  }
}

namespace {

double squaredDistanceToSegment(double x, double y, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double px = a.x + t * dx - x, py = a.y + t * dy - y;
  return px * px + py * py;
}

Rect boundsOf(const std::vector<Point>& points, double outset) {
  double minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
  for (const auto& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX - outset, minY - outset, maxX - minX + 2 * outset, maxY - minY + 2 * outset);
}

bool allFinite(const std::vector<Point>& points) {
  return std::all_of(points.begin(), points.end(), [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

}  // namespace

void Canvas::strokePolyline(const std::vector<Point>& points, double lineWidth, Color color) {
  if (points.empty() || !(lineWidth > 0) || !allFinite(points)) return;
  const double half = lineWidth * 0.5, half2 = half * half;
  // A single point is a segment of no length: a dot of the line's width.
  std::vector<std::pair<Point, Point>> segments;
  if (points.size() == 1) segments.emplace_back(points[0], points[0]);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) segments.emplace_back(points[i], points[i + 1]);
  const auto span = pixelSpan(boundsOf(points, half));
  if (span.x0 >= span.x1 || span.y0 >= span.y1) return;
  // Each segment marks the pixels of its own box it covers, so a pixel is tested only against
  // the segments that may reach it; the marked pixels are then painted once each.
  const double s = target_.scale();
  const int width = span.x1 - span.x0;
  // The mask of a chart's line is as large as its picture: its memory is kept for the next one.
  const std::size_t maskBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(span.y1 - span.y0);
  auto covered = PixelPool::shared().take(maskBytes);
  covered.resize(maskBytes);
  for (const auto& [a, b] : segments) {
    const Rect box = boundsOf({a, b}, half);
    const auto own = pixelSpan(box);
    for (int py = std::max(own.y0, span.y0); py < std::min(own.y1, span.y1); ++py) {
      const double y = (py + 0.5) / s - state_.ty;
      if (y < box.minY() || y > box.maxY()) continue;
      std::uint8_t* row = &covered[static_cast<std::size_t>(py - span.y0) * static_cast<std::size_t>(width)];
      for (int px = std::max(own.x0, span.x0); px < std::min(own.x1, span.x1); ++px) {
        std::uint8_t& mark = row[px - span.x0];
        if (mark) continue;
        const double x = (px + 0.5) / s - state_.tx;
        if (x < box.minX() || x > box.maxX()) continue;
        if (squaredDistanceToSegment(x, y, a, b) <= half2) mark = 1;
      }
    }
  }
  for (int py = span.y0; py < span.y1; ++py) {
    const std::uint8_t* row = &covered[static_cast<std::size_t>(py - span.y0) * static_cast<std::size_t>(width)];
    for (int px = span.x0; px < span.x1; ++px) {
      if (row[px - span.x0] && !clipped((px + 0.5) / s, (py + 0.5) / s)) blend(target_.pixelBytes(px, py), color);
    }
  }
  PixelPool::shared().give(std::move(covered));
}

void Canvas::fillPolygon(const std::vector<Point>& points, Color color) {
  if (points.size() < 3 || !allFinite(points)) return;
  const auto span = pixelSpan(boundsOf(points, 0));
  const double s = target_.scale();
  // Row by row: the edges' crossings of the row, sorted; a pixel is inside when an odd number of
  // them lie right of its centre (the even-odd rule, one edge test per edge and row).
  std::vector<double> crossings;
  for (int py = span.y0; py < span.y1; ++py) {
    const double y = (py + 0.5) / s - state_.ty;
    crossings.clear();
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Point a = points[i], b = points[j];
      if ((a.y > y) != (b.y > y)) crossings.push_back((b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x);
    }
    if (crossings.empty()) continue;
    std::sort(crossings.begin(), crossings.end());
    std::size_t passed = 0;  // crossings at or left of the pixel's centre
    for (int px = span.x0; px < span.x1; ++px) {
      const double x = (px + 0.5) / s - state_.tx;
      while (passed < crossings.size() && crossings[passed] <= x) ++passed;
      if ((crossings.size() - passed) % 2 == 1 && !clipped((px + 0.5) / s, (py + 0.5) / s)) blend(target_.pixelBytes(px, py), color);
    }
  }
}

void Canvas::fillCircle(Point center, double radius, Color color) {
  if (!(radius > 0) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
  const double r2 = radius * radius;
  paint(Rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius), [&](double x, double y) -> std::optional<Color> {
    const double dx = x - center.x, dy = y - center.y;
    return dx * dx + dy * dy <= r2 ? std::optional(color) : std::nullopt;
  });
}

void Canvas::strokeCircle(Point center, double radius, double lineWidth, Color color) {
  if (!(radius > 0) || !(lineWidth > 0) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
  const double outer = radius + lineWidth * 0.5, inner = std::max(0.0, radius - lineWidth * 0.5);
  paint(Rect(center.x - outer, center.y - outer, 2 * outer, 2 * outer), [&](double x, double y) -> std::optional<Color> {
    const double d2 = (x - center.x) * (x - center.x) + (y - center.y) * (y - center.y);
    return d2 <= outer * outer && d2 >= inner * inner ? std::optional(color) : std::nullopt;
  });
}

namespace {

std::mutex& painterMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<GlyphPainter>& installedPainter() {
  static std::shared_ptr<GlyphPainter> painter;
  return painter;
}

}  // namespace

void Canvas::setGlyphPainter(std::shared_ptr<GlyphPainter> painter) {
  std::lock_guard lock(painterMutex());
  installedPainter() = std::move(painter);
}

std::shared_ptr<GlyphPainter> Canvas::glyphPainter() {
  std::lock_guard lock(painterMutex());
  return installedPainter();
}

void Canvas::drawText(std::string_view text, const Rect& rect, const Font& font, Color color, TextAlignment alignment,
                      int maxLines) {
  auto* recorder = drawRecorderFor(target_);
  const auto painter = recorder ? nullptr : glyphPainter();
  if (recorder) recorder->text(text);
  const auto layout = FontMetrics::layout(text, font, rect.width(), maxLines);
  const double lh = FontMetrics::lineHeight(font);
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const double lineTop = rect.y() + static_cast<double>(i) * lh;
    double x = rect.x();
    if (alignment == TextAlignment::Center) x += (rect.width() - layout.widths[i]) * 0.5;
    if (alignment == TextAlignment::Right) x += rect.width() - layout.widths[i];
    for (char32_t c : FontMetrics::decode(layout.lines[i])) {
      const double a = FontMetrics::advance(c, font);
      if (FontMetrics::classify(c) != FontMetrics::CharClass::Space &&
          !(painter && painter->paintGlyph(*this, c, Rect(x, lineTop, a, lh), font, color))) {
        const Rect box(x + a * 0.125, lineTop + font.pointSize * 0.25, a * 0.75, font.pointSize * 0.75);
        if (!recorder) {
          fillRect(box, color);
        } else {
          // The colour at the character's middle before and after it is drawn.
          const Point middle{box.midX() + state_.tx, box.midY() + state_.ty};
          const double s = target_.scale();
          const int px = static_cast<int>(std::floor(middle.x * s)), py = static_cast<int>(std::floor(middle.y * s));
          const bool seen = px >= 0 && py >= 0 && px < target_.pixelWidth() && py < target_.pixelHeight() &&
                            !clipped((px + 0.5) / s, (py + 0.5) / s);
          const Color under = seen ? target_.pixel(px, py) : Color::clear();
          const Rect placed(box.x() + state_.tx, box.y() + state_.ty, box.width(), box.height());
          const Color underBox = seen ? meanUnder(target_, placed) : Color::clear();
          recordingGlyph = true;
          fillRect(box, color);
          recordingGlyph = false;
          if (seen) {
            recorder->glyph({middle, {x + a * 0.5 + state_.tx, lineTop + font.pointSize * 0.125 + state_.ty}, placed, under, underBox,
                             target_.pixel(px, py)});
          }
        }
      }
      x += a;
    }
  }
}

}  // namespace platform
