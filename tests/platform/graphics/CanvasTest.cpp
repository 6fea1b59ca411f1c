/*
 * Draws on small images and reads single pixels back, so that geometry, clipping, blending, text
 * placement and stretching are checked by exact position. A Canvas draws into the Image it was
 * given, taking points that the image's scale turns into pixels, while the image's own size and
 * pixel calls count pixels. Shift, clip, alpha, blend mode and shadow are set on the canvas before
 * the drawing they are to affect. For paths, two helper functions restate the coverage rules
 * independently and are compared with the canvas at every pixel.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontMetrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using platform::Canvas;
using platform::Color;
using platform::Image;
using platform::Rect;

TEST(CanvasTest, FillsMapPointsToPixelsByTheScale) {
  Image img(8, 8, 2);
  Canvas c(img);
  // At scale 2, x from 1 to 3 and y from 1 to 2 become pixel columns 2 to 5 and rows 2 to 3. The
  // checks take the first and last filled pixels and a neighbour just outside on two sides.
  c.fillRect(Rect(1, 1, 2, 1), Color::black());
  EXPECT_EQ(img.pixel(2, 2).alpha8(), 255);
  EXPECT_EQ(img.pixel(5, 3).alpha8(), 255);
  EXPECT_EQ(img.pixel(1, 2).alpha8(), 0);
  EXPECT_EQ(img.pixel(2, 4).alpha8(), 0);
}

TEST(CanvasTest, RoundedCornersStrokesAndClips) {
  Image img(20, 20, 1);
  Canvas c(img);
  // A radius of half the side turns the square into a circle, which still touches the middle of
  // each edge.
  c.fillRoundedRect(Rect(0, 0, 20, 20), 10, Color::black());
  EXPECT_EQ(img.pixel(0, 0).alpha8(), 0);
  EXPECT_EQ(img.pixel(10, 10).alpha8(), 255);
  EXPECT_EQ(img.pixel(10, 0).alpha8(), 255);

  Image ring(20, 20, 1);
  Canvas r(ring);
  // The stroke is centred on the rectangle's edge: around x = 1 a width of 2 covers columns 0 and
  // 1, and column 2 stays empty.
  r.strokeRoundedRect(Rect(1, 1, 18, 18), 0, 2, Color::redColor());
  EXPECT_EQ(ring.pixel(0, 10), Color::redColor());
  EXPECT_EQ(ring.pixel(1, 10), Color::redColor());
  EXPECT_EQ(ring.pixel(2, 10).alpha8(), 0);
  EXPECT_EQ(ring.pixel(10, 10).alpha8(), 0);

  Image clipped(10, 10, 1);
  Canvas k(clipped);
  k.translate(2, 2);
  // The clip is read in the shifted coordinates, so it covers pixels 2 to 4 each way. Clipping
  // before the shift would give pixels 0 to 2.
  k.clip(Rect(0, 0, 3, 3));
  k.fill(Color::black());
  EXPECT_EQ(clipped.pixel(2, 2).alpha8(), 255);
  EXPECT_EQ(clipped.pixel(4, 4).alpha8(), 255);
  EXPECT_EQ(clipped.pixel(5, 5).alpha8(), 0);
  EXPECT_EQ(clipped.pixel(1, 1).alpha8(), 0);
}

TEST(CanvasTest, BlendModesAndAlpha) {
  Image img(2, 1, 1, Color::whiteColor());
  Canvas c(img);
  c.setAlpha(0.5);
  c.fillRect(Rect(0, 0, 1, 1), Color::black());
  // Half of black over white is 127.5, so the tolerance allows rounding either way.
  EXPECT_NEAR(img.pixel(0, 0).red8(), 128, 1);
  EXPECT_EQ(img.pixel(0, 0).alpha8(), 255);

  // Source-in recolours what is opaque and keeps what is transparent: tinting.
  Image shape(2, 1, 1);
  shape.setPixel(0, 0, Color::black());
  Canvas t(shape);
  t.setBlendMode(platform::BlendMode::SourceIn);
  t.fill(Color::rgb255(255, 102, 0));
  EXPECT_EQ(shape.pixel(0, 0), Color::rgb255(255, 102, 0));
  EXPECT_EQ(shape.pixel(1, 0).alpha8(), 0);
}

TEST(CanvasTest, ShadowIsDrawnUnderTheFill) {
  Image img(10, 10, 1);
  Canvas c(img);
  // Moved by (2, 2), the square's shadow covers pixels 2 to 5 each way. Pixel (7, 7) must stay
  // empty, so the 5 passed here does not spread it that far.
  c.setShadow({2, 2}, 5, Color::lightGray());
  c.fillRect(Rect(0, 0, 4, 4), Color::black());
  EXPECT_EQ(img.pixel(1, 1), Color::black());
  EXPECT_EQ(img.pixel(5, 5), Color::lightGray());
  EXPECT_EQ(img.pixel(7, 7).alpha8(), 0);
}

TEST(CanvasTest, TextIsDrawnWhereTheFontModelPutsIt) {
  // "ab" at 16 pt is 16 wide; centred in 48 it starts at 16.
  Image img(48, 20, 1);
  Canvas c(img);
  c.drawText("ab", Rect(0, 0, 48, 20), platform::Font::system(16), Color::black(), platform::TextAlignment::Center);
  // The text spans 16 to 32: columns 14 and 34 lie outside it, 18 and 26 in its left and right
  // halves.
  EXPECT_EQ(img.pixel(14, 10).alpha8(), 0);
  EXPECT_EQ(img.pixel(18, 10).alpha8(), 255);
  EXPECT_EQ(img.pixel(26, 10).alpha8(), 255);
  EXPECT_EQ(img.pixel(34, 10).alpha8(), 0);
}

TEST(CanvasTest, RunawayGeometryDrawsNothingOutsideTheImage) {
  Image img(4, 4, 1);
  Canvas c(img);
  const double inf = std::numeric_limits<double>::infinity();
  c.fillRect(Rect(std::nan(""), 0, 2, 2), Color::black());
  // This rectangle ends exactly at 0, so it touches no pixel despite its size.
  c.fillRect(Rect(-1e300, -1e300, 1e300, 1e300), Color::black());
  c.fillRect(Rect(0, 0, inf, 1), Color::redColor());
  // The infinite width is cut to the image, so the red reaches the last column.
  EXPECT_EQ(img.pixel(3, 0), Color::redColor());
  EXPECT_EQ(Image::withColor(Color::black(), {-5, std::nan("")})->pixelWidth(), 0);
  // A width of 1e12 would not fit an int, so the size is capped rather than converted.
  EXPECT_EQ(Image::withColor(Color::black(), {1e12, 1}, 1)->pixelWidth(), Image::kMaxSide);
}

// A 20 x 20 clip rounded by 8 at chosen corners: a rounded corner leaves its outer pixel empty.
TEST(CanvasTest, ClipsRoundOnlyTheChosenCorners) {
  struct Case {
    const char* name;
    unsigned corners;
    std::array<bool, 4> filled;  // top-left, top-right, bottom-left, bottom-right
  };
  const std::vector<Case> cases = {
      {"all", platform::kAllCorners, {false, false, false, false}},
      {"top", platform::kCornerTopLeft | platform::kCornerTopRight, {false, false, true, true}},
      {"one", platform::kCornerBottomRight, {true, true, true, false}},
      {"none", 0, {true, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image img(20, 20, 1);
    Canvas k(img);
    // The corner pixel's centre is about 10.6 from the arc's centre at (8, 8), beyond the radius
    // of 8, so rounding empties it and a square corner keeps it.
    k.clip(Rect(0, 0, 20, 20), 8, c.corners);
    k.fill(Color::black());
    const std::array<std::pair<int, int>, 4> at = {{{0, 0}, {19, 0}, {0, 19}, {19, 19}}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(img.pixel(at[i].first, at[i].second).alpha8() == 255, c.filled[i]) << "corner " << i;
    }
    // Edges and the middle are inside whatever rounds.
    EXPECT_EQ(img.pixel(10, 0).alpha8(), 255);
    EXPECT_EQ(img.pixel(0, 10).alpha8(), 255);
    EXPECT_EQ(img.pixel(10, 10).alpha8(), 255);
  }
}

TEST(CanvasTest, PathsCoverThePixelsWhoseCentresTheyReach) {
  // A horizontal stroke 2 wide along y = 5 covers rows 4 and 5 (centres 4.5 and 5.5), with round
  // caps reaching one point past each end.
  Image line(20, 10, 1);
  Canvas l(line);
  l.strokePolyline({{5, 5}, {15, 5}}, 2, Color::black());
  EXPECT_EQ(line.pixel(10, 4).alpha8(), 255);
  EXPECT_EQ(line.pixel(10, 5).alpha8(), 255);
  EXPECT_EQ(line.pixel(10, 3).alpha8(), 0);
  EXPECT_EQ(line.pixel(10, 6).alpha8(), 0);
  // This centre, (4.5, 4.5), is 0.71 from the line's end at (5, 5), inside the cap's radius of 1.
  // Pixel (3, 5) is 1.58 away.
  EXPECT_EQ(line.pixel(4, 4).alpha8(), 255);
  EXPECT_EQ(line.pixel(3, 5).alpha8(), 0);

  // A triangle: inside filled, outside the hypotenuse not.
  Image tri(10, 10, 1);
  Canvas t(tri);
  t.fillPolygon({{0, 0}, {10, 0}, {0, 10}}, Color::black());
  EXPECT_EQ(tri.pixel(1, 1).alpha8(), 255);
  // Inside means x + y below 10: this centre gives 8.5 + 0.5 = 9, the one at (8, 8) gives 17.
  EXPECT_EQ(tri.pixel(8, 0).alpha8(), 255);
  EXPECT_EQ(tri.pixel(8, 8).alpha8(), 0);

  Image disc(10, 10, 1);
  Canvas d(disc);
  d.fillCircle({5, 5}, 3, Color::black());
  // The stroke runs from radius 2.5 to 3.5 and the fill reaches 3, so they overlap; the stroke has
  // to come second for (7, 5) to end red.
  d.strokeCircle({5, 5}, 3, 1, Color::redColor());
  EXPECT_EQ(disc.pixel(5, 5), Color::black());
  EXPECT_EQ(disc.pixel(7, 5), Color::redColor());  // centre 7.5 lies 2.5 from the centre
  EXPECT_EQ(disc.pixel(0, 0).alpha8(), 0);
}

TEST(CanvasTest, ATranslucentPolylinePaintsItsJoinsOnce) {
  Image img(20, 20, 1);
  Canvas c(img);
  c.strokePolyline({{2, 10}, {10, 10}, {10, 2}}, 2, Color{0, 0, 0, 0.5});
  // The corner at (10, 10) lies on both segments; one paint leaves the same alpha as a straight part.
  EXPECT_EQ(img.pixel(10, 10).alpha8(), img.pixel(5, 10).alpha8());
  // Half of 255 rounds to 128. Painting the corner once per segment would raise its alpha to about
  // 191.
  EXPECT_EQ(img.pixel(5, 10).alpha8(), 128);
}

namespace {

// The path rules stated pixel by pixel, in the canvas's coordinates: a centre within half the
// width of a segment, and a centre with an odd number of edge crossings to its right.
bool nearPolyline(const std::vector<platform::Point>& pts, double width, double x, double y) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const auto a = pts[i], b = pts[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // The nearest point of the segment, as a fraction of its length. Clamping to 0 and 1 gives the
    // line round ends and joins, and a segment of no length counts as a dot instead of dividing by
    // zero.
    const double t = std::clamp(len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0, 0.0, 1.0);
    const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
    // Compares squares, so width * width / 4 is half the width squared; a centre exactly on the
    // border counts as covered.
    if (ex * ex + ey * ey <= width * width / 4) return true;
  }
  return false;
}

bool insidePolygon(const std::vector<platform::Point>& pts, double x, double y) {
  bool inside = false;
  // j trails i and starts at the last point, which closes the polygon without repeating its first
  // point.
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const auto a = pts[i], b = pts[j];
    // Using the same strict comparison for both ends counts a corner shared by two edges once. It
    // also skips level edges, so the division never meets a zero height.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

TEST(CanvasTest, PathsPaintExactlyThePixelsTheirRulesCoverThroughShiftsScalesAndClips) {
  using platform::Point;
  // Half transparent, so a pixel painted twice would differ from one painted once.
  const Color grey{0.2, 0.4, 0.6, 0.5};
  const Color under = Color::rgb255(250, 240, 10);
  struct Case {
    const char* name;
    bool stroke;
    std::vector<Point> points;
    double width;
    double scale;
    Point shift;
    Rect clip;  // in the shifted coordinates
  };
  // The shapes cross or double back on themselves, and the shifts are fractions of a point. The
  // star's middle has two crossings to its right, so the even-odd rule leaves it empty.
  const std::vector<Case> cases = {
      {"zigzag line", true, {{2, 30}, {8, 4}, {14, 28}, {20, 6}, {26, 30}, {27, 29}}, 3, 2, {1.5, -0.75}, Rect(0, 0, 40, 40)},
      {"line doubling back, clipped", true, {{3, 10}, {25, 12}, {4, 14}, {24, 20}}, 2.5, 3, {0.3, 0.2}, Rect(6, 0, 12, 40)},
      {"star, even-odd", false, {{15, 1}, {21, 29}, {1, 11}, {29, 11}, {9, 29}}, 0, 2, {-0.4, 1.25}, Rect(0, 0, 40, 40)},
      {"ring sector with a hole side", false, {{2, 2}, {28, 3}, {27, 27}, {15, 15}, {3, 26}}, 0, 3, {0.5, 0.5}, Rect(4, 5, 18, 14)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image img(static_cast<int>(32 * c.scale), static_cast<int>(32 * c.scale), c.scale, under);
    Canvas canvas(img);
    canvas.translate(c.shift.x, c.shift.y);
    canvas.clip(c.clip);
    if (c.stroke) {
      canvas.strokePolyline(c.points, c.width, grey);
    } else {
      canvas.fillPolygon(c.points, grey);
    }
    // The expected colour comes from one plain fill through the same blending, so rounding agrees
    // and the comparison can be exact.
    Image painted(1, 1, 1, under);
    Canvas once(painted);
    once.fillRect(Rect(0, 0, 1, 1), grey);
    int covered = 0;
    for (int py = 0; py < img.pixelHeight(); ++py) {
      for (int px = 0; px < img.pixelWidth(); ++px) {
        // Undoes the canvas mapping for the pixel's centre: at scale 2 and shift 1.5, column 10
        // gives 10.5 / 2 - 1.5 = 3.75.
        const double x = (px + 0.5) / c.scale - c.shift.x, y = (py + 0.5) / c.scale - c.shift.y;
        // The clip is half open: a centre on its left or top edge is in, one on its right or
        // bottom edge is out.
        const bool inClip = x >= c.clip.minX() && x < c.clip.maxX() && y >= c.clip.minY() && y < c.clip.maxY();
        const bool in = inClip && (c.stroke ? nearPolyline(c.points, c.width, x, y) : insidePolygon(c.points, x, y));
        covered += in;
        ASSERT_EQ(img.pixel(px, py), in ? painted.pixel(0, 0) : under) << px << "," << py;
      }
    }
    // Without this a case whose shape missed the image would pass by comparing background with
    // background.
    EXPECT_GT(covered, 50);
  }
}

TEST(CanvasTest, PathsWithoutAShapeOrWithRunawayPointsDrawNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Image img(10, 10, 1);
  Canvas c(img);
  c.strokePolyline({}, 2, Color::black());
  // One endless point discards the whole line, including the dot its finite end could have left.
  c.strokePolyline({{1, 1}, {inf, 5}}, 2, Color::black());
  c.fillPolygon({{0, 0}, {5, 5}}, Color::black());
  c.fillPolygon({{0, 0}, {nan, 5}, {5, 0}}, Color::black());
  c.fillCircle({nan, 2}, 3, Color::black());
  // A circle of radius 0 draws nothing, even though its stroke has a width.
  c.strokeCircle({5, 5}, 0, 1, Color::black());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(img.pixel(x, y).alpha8(), 0) << x << "," << y;
}

TEST(CanvasTest, AnImagePixelBlendsByTheGroupAlphaAndModeWhateverWasDrawnBefore) {
  Image source(1, 1);
  source.setPixel(0, 0, Color::rgb255(200, 40, 10, 0.5));
  struct Case {
    double alpha;
    platform::BlendMode mode;
  };
  const std::vector<Case> cases{{1, platform::BlendMode::Normal},
                                {0.5, platform::BlendMode::Normal},
                                {1, platform::BlendMode::SourceIn},
                                {0.5, platform::BlendMode::Copy}};
  // Results are stored by case, not by drawing order, so the two runs can be compared directly. A
  // blend result carried over from the previous case would make them differ.
  auto drawAll = [&](bool reversed) {
    std::vector<Color> out(cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const std::size_t i = reversed ? cases.size() - 1 - k : k;
      Image target(1, 1, 1, Color::rgb255(90, 90, 90));
      Canvas c(target);
      c.setAlpha(cases[i].alpha);
      c.setBlendMode(cases[i].mode);
      c.drawImage(source, Rect(0, 0, 1, 1));
      out[i] = target.pixel(0, 0);
    }
    return out;
  };
  const auto forward = drawAll(false), backward = drawAll(true);
  EXPECT_EQ(forward, backward);
  // Each pair must differ, or a canvas that ignored the alpha or the mode could still pass.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::size_t j = i + 1; j < cases.size(); ++j) EXPECT_NE(forward[i], forward[j]) << i << " and " << j;
  }
}

// A bubble picture drawn larger: its caps (a pointer, the corners) keep their size and only the
// middle stretches; caps that do not fit the drawn size leave the whole picture to stretch.
TEST(CanvasTest, AnImageWithCapsStretchesOnlyItsMiddle) {
  // Six pixels across at scale 2 (3 points): a red and a blue pixel at each end, green between.
  Image picture(6, 1, 2);
  const std::array<Color, 6> columns = {Color::redColor(), Color{0, 0, 1, 1}, Color{0, 1, 0, 1},
                                        Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color::redColor()};
  for (int x = 0; x < 6; ++x) picture.setPixel(x, 0, columns[static_cast<std::size_t>(x)]);
  struct Case {
    const char* name;
    platform::EdgeInsets caps;
    double width;                // points drawn, at scale 2
    std::string expected;        // one letter a target pixel
  };
  // With both caps, 12 pixels keep "RB" and "BR" and the two green ones stretch over the other 8.
  // With the left cap alone, "GGBR" doubles to fill the remaining 8. At 1.5 points there are 3
  // pixels for caps needing 4, so the whole picture is sampled at every second column.
  const std::vector<Case> cases = {
      {"no caps: all stretches", {}, 6, "RRBBGGGGBBRR"},
      {"one-point caps keep two pixels each", {0, 1, 0, 1}, 6, "RBGGGGGGGGBR"},
      {"only a left cap", {0, 1, 0, 0}, 5, "RBGGGGBBRR"},
      {"drawn smaller than its caps: stretched as a whole", {0, 1, 0, 1}, 1.5, "BGR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image target(Image::pixelsFor(c.width, 2), 2, 2);
    Canvas canvas(target);
    canvas.drawImage(*picture.resizable(c.caps), Rect(0, 0, c.width, 1));
    std::string seen;
    for (int x = 0; x < target.pixelWidth(); ++x) {
      // Row 1 is the second pixel row, so the one-row picture must also have stretched to the full
      // height.
      const Color p = target.pixel(x, 1);
      // A dot marks a pixel that was left undrawn, so a gap shows up in the compared text.
      seen += p.red > 0.5 ? 'R' : p.green > 0.5 ? 'G' : p.blue > 0.5 ? 'B' : '.';
    }
    EXPECT_EQ(seen, c.expected);
  }
}
