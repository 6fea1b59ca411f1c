#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {

enum class BlendMode {
  Normal,    // source over destination
  SourceIn,  // source where the destination is opaque, keeping the destination's alpha
  Copy,      // source replaces destination
};

enum class TextAlignment { Left, Center, Right, Natural, Justified };

class Canvas;

// Draws characters as real glyphs inside the boxes the font-metrics model lays out, for pictures
// people look at. Without one, text is drawn as solid boxes (see Canvas).
class GlyphPainter {
 public:
  virtual ~GlyphPainter() = default;
  // Draws `c` in `box` (its advance wide, a line high, in the canvas's points); false leaves the
  // character to the solid box.
  virtual bool paintGlyph(Canvas& canvas, char32_t c, const Rect& box, const Font& font, Color color) = 0;
};

// Draws into an image in points. No anti-aliasing: a pixel is covered when its centre lies inside
// the shape, so what a test reads back is exact. Text is drawn with the font-metrics model, one
// solid box per visible character (the middle three quarters of its advance, cap height high),
// which shows where text lies and in which colour without carrying real glyphs.
class Canvas {
 public:
  explicit Canvas(Image& target);

  Image& target() { return target_; }

  void save();
  void restore();
  void translate(double dx, double dy);
  // Narrows drawing to a rectangle of the current coordinates (and, with a radius, its rounded
  // form; `corners` chooses the corners that round).
  void clip(const Rect& rect, double cornerRadius = 0, unsigned corners = kAllCorners);
  void setAlpha(double alpha);
  double alpha() const { return state_.alpha; }
  // Where the current coordinates' origin lies on the target, in points (for placing on pixels).
  Point translation() const { return {state_.tx, state_.ty}; }
  void setBlendMode(BlendMode mode) { state_.blend = mode; }
  // A hard shadow: every fill is first drawn again, offset, in the shadow colour (blur is kept
  // only as a value, the headless drawing does not spread it).
  void setShadow(Point offset, double blur, Color color);
  void clearShadow() { state_.shadow.reset(); }

  void fill(Color color);
  void fillRect(const Rect& rect, Color color);
  void fillRoundedRect(const Rect& rect, double radius, Color color);
  // The line is centred on the rounded rectangle's outline.
  void strokeRoundedRect(const Rect& rect, double radius, double lineWidth, Color color);
  void drawImage(const Image& image, const Rect& rect);
  // Paths for charts. A stroke covers every pixel whose centre lies within half the line width of
  // one of its segments (round joins and caps); each pixel is painted once, so a translucent line
  // does not darken where its segments meet.
  void strokePolyline(const std::vector<Point>& points, double lineWidth, Color color);
  // Even-odd filling of the closed polygon through the points.
  void fillPolygon(const std::vector<Point>& points, Color color);
  void fillCircle(Point center, double radius, Color color);
  // The line is centred on the circle.
  void strokeCircle(Point center, double radius, double lineWidth, Color color);
  void drawText(std::string_view text, const Rect& rect, const Font& font, Color color,
                TextAlignment alignment = TextAlignment::Left, int maxLines = 0);
  // Every canvas draws text through this painter while one is installed (null: solid boxes again).
  static void setGlyphPainter(std::shared_ptr<GlyphPainter> painter);
  static std::shared_ptr<GlyphPainter> glyphPainter();

 private:
  struct Shadow {
    Point offset;
    double blur;
    Color color;
  };
  struct ClipRect {
    Rect rect;
    double radius;
    unsigned corners;
  };
  struct State {
    double tx = 0, ty = 0;
    double alpha = 1;
    BlendMode blend = BlendMode::Normal;
    std::optional<Shadow> shadow;
    std::vector<ClipRect> clips;
  };

  // Device pixels a rectangle of the current coordinates may touch.
  struct PixelSpan {
    int x0, y0, x1, y1;
  };
  PixelSpan pixelSpan(const Rect& bounds) const;
  // Whether a source of this alpha, drawn now, leaves exactly its own colour.
  bool replaces(double sourceAlpha) const;
  template <class Covers>
  void paint(const Rect& bounds, Covers covers);
  // An unclipped rectangle of a colour that `replaces`: written without blending.
  void fillOpaqueRect(const Rect& rect, Color color);
  void blend(std::uint8_t* dst, Color src) const;
  bool clipped(double x, double y) const;

  Image& target_;
  State state_;
  std::vector<State> saved_;
};

// Whether point (x, y) lies inside a rectangle whose chosen corners are rounded.
bool insideRoundedRect(const Rect& rect, double radius, double x, double y, unsigned corners = kAllCorners);

}  // namespace platform
