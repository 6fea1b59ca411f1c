// The charts as the screens set them up, computed and drawn into an image at scale 2 (the
// overview's seven-day line, a 30-day statistics chart of three lines, a donut pie), each beside
// its reference: the same pixels written directly by simple loops of its own over the image's
// buffer, with the geometry worked out here. Every iteration checks that both images match.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/PieChartView.h"

namespace {

using platform::Color;
using platform::Image;
using platform::Point;
using platform::Rect;

// Both drawings use this scale, since the images are compared byte for byte. At 2, the 320 points
// become 640 pixels.
constexpr double kScale = 2;
constexpr double kWidth = 320;  // the narrowest phone's points

// The static initialiser runs once, at the first call. It puts the main run loop on a manual
// clock, which drawPieView needs to step through its animation without waiting, and drops log
// lines.
std::shared_ptr<platform::ManualClock> clock() {
  static auto c = [] {
    auto made = std::make_shared<platform::ManualClock>();
    platform::RunLoop::main().reset(made);
    platform::setLogSink([](platform::LogLevel, std::string_view) {});
    return made;
  }();
  return c;
}

// ---- The reference: direct writes. A pixel is covered when its centre is inside the shape.

struct Direct {
  // Held by reference, so the image must outlive the Direct that writes to it.
  Image& image;

  // Turns a pixel index into points: at scale 2, pixel 0 has its centre at 0.25 and pixel 1 at
  // 0.75.
  double centre(int p) const { return (p + 0.5) / kScale; }
  // low and high give a half-open pixel range, clamped to the image so that pixelBytes is not
  // asked for a pixel outside it. The range is generous and callers still test the centre: 10.3 to
  // 12.1 points gives pixels 20 to 24, of which 20 (centre 10.25) and 24 (centre 12.25) then fail.
  int low(double v, int limit) const { return static_cast<int>(std::clamp(std::floor(v * kScale), 0.0, double(limit))); }
  int high(double v, int limit) const { return static_cast<int>(std::clamp(std::ceil(v * kScale), 0.0, double(limit))); }

  // Source over destination, as the image's colours are blended.
  static void over(std::uint8_t* d, Color c) {
    // An opaque colour hides what lies below, so it is copied without reading the destination.
    if (c.alpha >= 1) {
      d[0] = c.red8(), d[1] = c.green8(), d[2] = c.blue8(), d[3] = 255;
      return;
    }
    const double sa = std::clamp(c.alpha, 0.0, 1.0), da = d[3] / 255.0;
    // The stored colours are not premultiplied, so the mix is divided by the resulting alpha.
    // White at 0.8 over an empty pixel gives a = 0.8 and channels of 0.8 / 0.8 = 1: still white,
    // with only the alpha lowered. An alpha of 0 skips the division.
    const double a = sa + da * (1 - sa);
    const double src[3] = {c.red, c.green, c.blue};
    double out[3];
    for (int i = 0; i < 3; ++i) out[i] = a > 0 ? (src[i] * sa + d[i] / 255.0 * da * (1 - sa)) / a : 0;
    const Color r{out[0], out[1], out[2], a};
    d[0] = r.red8(), d[1] = r.green8(), d[2] = r.blue8(), d[3] = r.alpha8();
  }

  void rect(const Rect& r, Color c) {
    const int x0 = low(r.minX(), image.pixelWidth()), x1 = high(r.maxX(), image.pixelWidth());
    const int y0 = low(r.minY(), image.pixelHeight()), y1 = high(r.maxY(), image.pixelHeight());
    for (int py = y0; py < y1; ++py) {
      const double y = centre(py);
      // The near edge counts and the far edge does not, so two rectangles sharing an edge never
      // both paint a pixel. A strip from y 20 to 20.5 covers row 40 (centre 20.25) but not row 41
      // (20.75).
      if (y < r.minY() || y >= r.maxY()) continue;
      for (int px = x0; px < x1; ++px) {
        const double x = centre(px);
        if (x >= r.minX() && x < r.maxX()) over(image.pixelBytes(px, py), c);
      }
    }
  }

  // Even-odd, one row at a time: the edges' crossings of the row, then the pixels between them.
  void polygon(const std::vector<Point>& pts, Color c) {
    // Needs at least one point, as the first seeds the bounds.
    double minX = pts[0].x, maxX = minX, minY = pts[0].y, maxY = minY;
    for (const auto& p : pts) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    const int x0 = low(minX, image.pixelWidth()), x1 = high(maxX, image.pixelWidth());
    const int y0 = low(minY, image.pixelHeight()), y1 = high(maxY, image.pixelHeight());
    std::vector<double> xs;
    for (int py = y0; py < y1; ++py) {
      const double y = centre(py);
      xs.clear();
      // j trails i and starts at the last point, so the closing edge is included and callers need
      // not repeat the first point.
      for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Point a = pts[i], b = pts[j];
        // An end exactly on the row counts as not below it, so a corner where the outline passes
        // through the row gives one crossing, not two. Horizontal edges fail the test, which also
        // keeps the division from meeting zero.
        if ((a.y > y) != (b.y > y)) xs.push_back((b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x);
      }
      std::sort(xs.begin(), xs.end());
      std::size_t passed = 0;  // crossings at or left of the pixel's centre
      for (int px = x0; px < x1; ++px) {
        const double x = centre(px);
        while (passed < xs.size() && xs[passed] <= x) ++passed;
        // An odd number of crossings still to the right means inside. With crossings at 1, 3, 5
        // and 7, a centre at 4 has two left and is outside; one at 6 has one left and is painted.
        // The crossings must be sorted, because passed only moves forward along the row.
        if ((xs.size() - passed) % 2 == 1) over(image.pixelBytes(px, py), c);
      }
    }
  }

  // Round-capped segments, each pixel written once: the segments mark a mask over the line's
  // box, then it is painted.
  void polyline(const std::vector<Point>& pts, double width, Color c) {
    // Distances are compared squared, which spares a square root for each pixel. At least one
    // point is needed to seed the bounds.
    const double half = width / 2, half2 = half * half;
    double minX = pts[0].x, maxX = minX, minY = pts[0].y, maxY = minY;
    for (const auto& p : pts) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    const int mx0 = low(minX - half, image.pixelWidth()), mx1 = high(maxX + half, image.pixelWidth());
    const int my0 = low(minY - half, image.pixelHeight()), my1 = high(maxY + half, image.pixelHeight());
    const int mw = mx1 - mx0;
    // A line wholly outside the image clamps to an empty box and draws nothing.
    if (mw <= 0 || my1 <= my0) return;
    // Neighbouring segments overlap at their joint. Blending each directly would paint those
    // pixels twice, which shows with a translucent colour, so coverage is collected here first.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(mw) * static_cast<std::size_t>(my1 - my0));
    // A single point makes no segment and leaves the mask empty.
    for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
      const Point a = pts[s], b = pts[s + 1];
      const double bx0 = std::min(a.x, b.x) - half, bx1 = std::max(a.x, b.x) + half;
      const double by0 = std::min(a.y, b.y) - half, by1 = std::max(a.y, b.y) + half;
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      // The segment's own box is cut to the mask's box, so the mask index below stays in range.
      for (int py = std::max(my0, low(by0, image.pixelHeight())); py < std::min(my1, high(by1, image.pixelHeight())); ++py) {
        const double y = centre(py);
        if (y < by0 || y > by1) continue;
        for (int px = std::max(mx0, low(bx0, image.pixelWidth())); px < std::min(mx1, high(bx1, image.pixelWidth())); ++px) {
          const double x = centre(px);
          if (x < bx0 || x > bx1) continue;
          // t is the place on the segment nearest the pixel's centre. Clamping it makes the round
          // caps: on a segment from x 0 to 10, a centre at 12.25 gives 1.225, clamped to 1, and is
          // measured from the end. Two equal points have length 0 and give t = 0, which draws a
          // dot.
          const double t = std::clamp(len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0, 0.0, 1.0);
          const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
          if (ex * ex + ey * ey <= half2) mask[static_cast<std::size_t>(py - my0) * mw + (px - mx0)] = 1;
        }
      }
    }
    for (int py = my0; py < my1; ++py) {
      const std::uint8_t* row = &mask[static_cast<std::size_t>(py - my0) * mw];
      for (int px = mx0; px < mx1; ++px)
        if (row[px - mx0]) over(image.pixelBytes(px, py), c);
    }
  }

  // A disc (inner 0) or a ring between two radii.
  void ring(Point o, double outer, double inner, Color c) {
    const double o2 = outer * outer, i2 = inner * inner;
    for (int py = low(o.y - outer, image.pixelHeight()); py < high(o.y + outer, image.pixelHeight()); ++py) {
      for (int px = low(o.x - outer, image.pixelWidth()); px < high(o.x + outer, image.pixelWidth()); ++px) {
        const double dx = centre(px) - o.x, dy = centre(py) - o.y, d2 = dx * dx + dy * dy;
        // Both radii are inclusive. The inner test is skipped at 0 or below, since squaring a
        // negative radius would otherwise cut a hole.
        if (d2 <= o2 && (inner <= 0 || d2 >= i2)) over(image.pixelBytes(px, py), c);
      }
    }
  }

  // The font-metrics model's boxes: the middle three quarters of each visible character's
  // advance, cap height high.
  void text(const std::string& s, const Rect& r, double size, Color c, int align) {
    const platform::Font font = platform::Font::system(size);
    const auto layout = platform::FontMetrics::layout(s, font, r.width(), 1);
    const double lh = platform::FontMetrics::lineHeight(font);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
      const double top = r.y() + static_cast<double>(i) * lh;
      double x = r.x();
      // An align of 1 centres the line and 2 sets it against the right edge; other values leave it
      // at the left. Each line is placed by its own width.
      if (align == 1) x += (r.width() - layout.widths[i]) * 0.5;
      if (align == 2) x += r.width() - layout.widths[i];
      for (char32_t ch : platform::FontMetrics::decode(layout.lines[i])) {
        const double a = platform::FontMetrics::advance(ch, font);
        // A space paints no box but still moves x on, so the characters after it keep their
        // places.
        if (platform::FontMetrics::classify(ch) != platform::FontMetrics::CharClass::Space)
          rect(Rect(x + a * 0.125, top + size * 0.25, a * 0.75, size * 0.75), c);
        x += a;
      }
    }
  }
};

std::string twoDecimals(double v) {
  char text[64];
  // Two decimals are always printed, so the trimming of zeros stops at the point and cannot eat
  // into the whole number: 100 goes "100.00", "100.", "100", and 12.5 gives "12.5". A tiny
  // negative value ends as "-0", which becomes "0".
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

// One line chart's setup, shared by the view and the reference.
struct LineSetup {
  // Height has no usable default; each setup must set it.
  double width = kWidth, height = 0;
  double margin = 0;
  bool labels = false, area = false;
  Color separator, labelColor, areaColor;
  struct Series {
    // overview and thirtyDays fill a Series by position, so swapping two fields of the same type
    // still compiles but changes the drawing.
    Color color, pointColor;
    double lineWidth = 1, pointSize = 0;
    std::vector<double> values;
  };
  std::vector<Series> series;
  std::vector<std::string> xLabels;
};

std::shared_ptr<Image> drawView(const LineSetup& setup) {
  auto chart = std::make_shared<platform::LineChartView>(Rect(0, 0, setup.width, setup.height));
  // drawDirect paints no background, so the view must not paint one either.
  chart->setBackgroundColor(std::nullopt);
  chart->setShowsCoordinateAxis(false);
  chart->setShowsLabels(setup.labels);
  chart->setChartMargin(setup.margin);
  chart->setSeparatorColor(setup.separator);
  chart->setLabelColor(setup.labelColor);
  chart->setAreaColor(setup.areaColor);
  chart->setFillsArea(setup.area);
  if (!setup.labels) chart->setShowsTouchIndicator(false);
  chart->setXLabels(setup.xLabels);
  std::vector<std::shared_ptr<platform::LineChartSeries>> all;
  for (const auto& s : setup.series) {
    auto line = std::make_shared<platform::LineChartSeries>();
    line->color = s.color;
    line->pointColor = s.pointColor;
    line->lineWidth = s.lineWidth;
    line->pointSize = s.pointSize;
    line->circlePoints = s.pointSize > 0;
    line->itemCount = s.values.size();
    // Points into the setup's values without copying them, so the setup must outlive the chart.
    // The callers keep theirs for the whole benchmark.
    line->valueAt = [values = &s.values](std::size_t i) { return (*values)[i]; };
    all.push_back(line);
  }
  chart->setChartData(all);
  chart->strokeChart(false);
  return chart->renderImage(kScale);
}

// Works out the plot, the value range and the columns, then paints in a fixed order: separators, x
// labels, y labels, then the series. Where shapes overlap the order decides the pixel, so it has
// to agree with the view's.
std::shared_ptr<Image> drawDirect(const LineSetup& setup) {
  auto image = std::make_shared<Image>(Image::pixelsFor(setup.width, kScale), Image::pixelsFor(setup.height, kScale), kScale);
  Direct d{*image};
  const double left = setup.margin + (setup.labels ? platform::LineChartView::kYLabelWidth : 0);
  const double bottom = setup.margin + (setup.labels ? platform::LineChartView::kXLabelHeight : 0);
  const Rect plot(left, setup.margin, std::max(0.0, setup.width - left - setup.margin), std::max(0.0, setup.height - setup.margin - bottom));
  std::size_t points = 0;
  double lo = 0, hi = 0;
  bool any = false;
  for (const auto& s : setup.series) {
    points = std::max(points, s.values.size());
    for (double v : s.values) {
      // The first value is weighed against 0 for the low end, but alone sets the high end. Values
      // of -5 and -3 thus give a range of -5 to -3, while 5 and 3 give 0 to 5.
      lo = any ? std::min(lo, v) : std::min(0.0, v);
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  }
  const double yMin = std::min(0.0, lo);
  double yMax = any ? hi : 1;
  // When all values are zero the range would be empty and yOf would divide by zero; it becomes 0
  // to 1.
  if (yMax <= yMin) yMax = yMin + 1;
  // The longest series or the labels, whichever is more, set the columns; at least one keeps the
  // division in xOf valid.
  const double columns = static_cast<double>(std::max<std::size_t>(1, std::max(points, setup.xLabels.size())));
  // A point sits in the middle of its column: seven points over 320 have columns of 45.71, the
  // first point at 22.86 and the last at 297.14.
  auto xOf = [&](std::size_t i) { return plot.minX() + plot.width() / columns * (static_cast<double>(i) + 0.5); };
  // y grows downwards in the image, so yMin lands on the plot's bottom edge and yMax on its top.
  auto yOf = [&](double v) { return plot.maxY() - (v - yMin) / (yMax - yMin) * plot.height(); };
  if (setup.labels) {
    const int count = 5;
    const double lh = platform::LineChartView::kLabelFontSize * 1.25;
    std::vector<std::pair<std::string, Rect>> yLabels;
    // Five steps make six labels, both ends included: a range of 0 to 50 gives 0, 10, 20, 30, 40
    // and 50.
    for (int i = 0; i <= count; ++i) {
      const double value = yMin + (yMax - yMin) * i / count;
      yLabels.push_back({twoDecimals(value), Rect(plot.minX() - platform::LineChartView::kYLabelWidth, yOf(value) - lh * 0.5,
                                                  platform::LineChartView::kYLabelWidth - 4, lh)});
    }
    // Flooring to a whole point makes the half-point line fill exactly one pixel row at scale 2.
    for (const auto& [text, frame] : yLabels) d.rect(Rect(plot.minX(), std::floor(frame.midY()), plot.width(), 0.5), setup.separator);
    const double column = plot.width() / columns;
    for (std::size_t i = 0; i < setup.xLabels.size(); ++i) {
      // A date wider than its column is drawn smaller, its size rounded down to a hundredth of a point.
      double size = platform::LineChartView::kLabelFontSize;
      const double wide = platform::FontMetrics::width(setup.xLabels[i], platform::Font::system(size));
      // The size never falls below half. A 10-point label 30 wide in a column of 20 becomes 6.66;
      // in a column of 10 it stops at 5.
      if (wide > column && wide > 0) size = std::floor(size * std::max(0.5, column / wide) * 100) / 100;
      d.text(setup.xLabels[i], Rect(xOf(i) - column * 0.5, plot.maxY() + 2, column, platform::LineChartView::kXLabelHeight - 2), size,
             setup.labelColor, 1);
    }
    for (const auto& [text, frame] : yLabels) d.text(text, frame, platform::LineChartView::kLabelFontSize, setup.labelColor, 2);
  }
  for (const auto& s : setup.series) {
    std::vector<Point> pts;
    for (std::size_t i = 0; i < s.values.size(); ++i) pts.push_back({xOf(i), yOf(s.values[i])});
    if (setup.area && pts.size() > 1) {
      // The outline runs from the baseline under the first point, along the line, to the baseline
      // under the last. It is filled before the line, which then covers its upper edge.
      std::vector<Point> area{{pts.front().x, plot.maxY()}};
      area.insert(area.end(), pts.begin(), pts.end());
      area.push_back({pts.back().x, plot.maxY()});
      d.polygon(area, setup.areaColor);
    }
    d.polyline(pts, s.lineWidth, s.color);
    if (s.pointSize > 0) {
      for (const auto& p : pts) {
        // The disc is filled first and the ring then straddles its edge: size 6 with line width 1
        // gives a disc of radius 3 and a ring from 2.5 to 3.5.
        d.ring(p, s.pointSize * 0.5, 0, s.pointColor);
        const double w = std::max(0.5, s.lineWidth);
        d.ring(p, s.pointSize * 0.5 + w * 0.5, std::max(0.0, s.pointSize * 0.5 - w * 0.5), s.color);
      }
    }
  }
  return image;
}

// A day's figure that moves up and down as a shop's do.
double figure(std::size_t i, double base) { return std::round(base * (1.2 + std::sin(static_cast<double>(i) * 0.7)) * 100) / 100; }

// The overview's income panel: seven days' paid amounts, a filled line, no axes or labels.
LineSetup overview(std::size_t points) {
  LineSetup setup;
  setup.height = 150;
  setup.area = true;
  setup.separator = Color::rgb255(255, 180, 180);
  setup.areaColor = Color::rgb255(234, 56, 76);
  // A point size of 0 leaves out the circles.
  LineSetup::Series s{Color::rgb255(233, 50, 72), Color::rgb255(215, 46, 66), 1.5, 0, {}};
  for (std::size_t i = 0; i < points; ++i) {
    s.values.push_back(figure(i, 880));
    // The day wraps after 28, so the larger runs still get date-like texts. The labels are not
    // drawn here, but their number counts towards the columns.
    setup.xLabels.push_back(std::to_string(12) + "月" + std::to_string(i % 28 + 1) + "日");
  }
  setup.series.push_back(std::move(s));
  return setup;
}

// The trade statistics' 30 days: three lines with circle points, y labels, dates and separators.
LineSetup thirtyDays(std::size_t points) {
  LineSetup setup;
  setup.height = 270 - 110;
  setup.margin = 20;
  setup.labels = true;
  setup.separator = Color::rgb255(190, 199, 255);
  // The only translucent colour in these setups, so the labels go through the blending path of
  // over.
  setup.labelColor = Color::whiteColor().withAlpha(0.8);
  const Color fills[] = {Color::rgb255(0, 132, 255), Color::rgb255(254, 85, 81), Color::rgb255(25, 212, 144)};
  for (int k = 0; k < 3; ++k) {
    LineSetup::Series s{Color::whiteColor(), fills[k], 1, 6, {}};
    // Each line takes a later stretch of the wave and a smaller base (40, 30, 20), which keeps the
    // three apart. The first value of the third is figure(10, 20) = 37.14, rounded to 37.
    for (std::size_t i = 0; i < points; ++i) s.values.push_back(std::round(figure(i + k * 5, 40 - k * 10)));
    setup.series.push_back(std::move(s));
  }
  for (std::size_t i = 0; i < points; ++i) setup.xLabels.push_back("11-" + std::to_string(i % 30 + 1));
  return setup;
}

// One set of slices feeds both drawings: the view asks through the data source methods, the
// reference reads the vectors.
class Slices : public platform::PieChartDataSource {
 public:
  explicit Slices(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      // Values run from 10 to 32, so no slice is empty; index 1 gives 10 + 37 % 23 = 24. The
      // remainders below likewise keep each colour channel under 256.
      values.push_back(10 + static_cast<double>((i * 37) % 23));
      colors.push_back(Color::rgb255(40 + (i * 53) % 200, 90 + (i * 31) % 150, 120 + (i * 17) % 130));
    }
  }
  std::size_t numberOfSlicesInPieChart(platform::PieChartView&) override { return values.size(); }
  double valueForSliceAtIndex(platform::PieChartView&, std::size_t i) override { return values[i]; }
  Color colorForSliceAtIndex(platform::PieChartView&, std::size_t i) override { return colors[i]; }
  std::vector<double> values;
  std::vector<Color> colors;
};

// The fans screen's donut at 320 points: 258 points wide, the hole half the radius.
constexpr double kPieSide = 258;

std::shared_ptr<Image> drawPieView(const std::shared_ptr<Slices>& slices) {
  // The 31 points at the left centre 258 in a width of 320. The reference ignores the origin,
  // since its image holds the pie alone.
  auto pie = std::make_shared<platform::PieChartView>(Rect(31, 36, kPieSide, kPieSide));
  pie->startAngle = platform::PieChartView::kPi / 2;
  pie->setUserInteractionEnabled(false);
  pie->innerRatio = 0.5;
  pie->setDataSource(slices);
  pie->reloadData();
  // The drawing animation runs to its end.
  platform::RunLoop::main().advance(std::chrono::seconds(1));
  platform::RunLoop::main().runPending();
  return pie->renderImage(kScale);
}

std::shared_ptr<Image> drawPieDirect(const Slices& slices) {
  auto image = std::make_shared<Image>(Image::pixelsFor(kPieSide, kScale), Image::pixelsFor(kPieSide, kScale), kScale);
  Direct d{*image};
  const double pi = platform::PieChartView::kPi, start = pi / 2;
  const Point c{kPieSide / 2, kPieSide / 2};
  const double outer = kPieSide / 2, inner = outer * 0.5;
  double total = 0;
  // Negative values count as nothing, here and in each slice's share, so the shares add up to a
  // full turn.
  for (double v : slices.values) total += std::max(0.0, v);
  double at = 0;
  for (std::size_t k = 0; k < slices.values.size(); ++k) {
    const double from = at;
    // With a total of 0 the angle never moves, every slice is skipped and the image stays empty.
    at += total > 0 ? std::max(0.0, slices.values[k]) / total * 2 * pi : 0;
    const double to = at;
    if (to <= from) continue;
    // About one step for every two degrees, and at least two. A slice of 22.5 degrees gets 11
    // steps, hence 12 points on each arc. The curve is only approximated, so another step count
    // would change edge pixels.
    const int steps = std::max(2, static_cast<int>((to - from) / (pi / 90)));
    std::vector<Point> ring;
    for (int i = 0; i <= steps; ++i) {
      const double a = start + from + (to - from) * i / steps;
      ring.push_back({c.x + outer * std::cos(a), c.y + outer * std::sin(a)});
    }
    // The inner arc runs backwards so that the outline is one closed loop; run forwards, the
    // joining sides would cross.
    for (int i = steps; i >= 0; --i) {
      const double a = start + from + (to - from) * i / steps;
      ring.push_back({c.x + inner * std::cos(a), c.y + inner * std::sin(a)});
    }
    d.polygon(ring, slices.colors[k]);
  }
  return image;
}

// The iteration time is the chart's; the reference's and the ratio are counters.
template <class View, class Reference>
void AgainstDirect(benchmark::State& state, View view, Reference reference) {
  // Must come before the first view is made, as the pie's animation depends on this clock.
  clock();
  // Drawn once outside the timing, and kept as the picture every later drawing must equal.
  const auto expected = reference();
  const auto first = view();
  if (!(*first == *expected)) {
    int differ = 0;
    // Steps through the buffer four bytes at a time, so a pixel counts once however many of its
    // channels differ.
    for (std::size_t i = 0; i < first->pixels().size(); i += 4) differ += std::memcmp(&first->pixels()[i], &expected->pixels()[i], 4) != 0;
    state.SkipWithError(("the chart and its reference differ in " + std::to_string(differ) + " pixels").c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  double chartSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto drawn = view();
    const auto t1 = Clock::now();
    auto direct = reference();
    const auto t2 = Clock::now();
    // The comparison comes after the last clock reading and burdens neither time.
    if (!(*drawn == *expected) || !(*direct == *expected)) {
      state.SkipWithError("a drawing changed between runs");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    const double chartTime = std::chrono::duration<double>(t1 - t0).count();
    chartSeconds += chartTime;
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
    // Needed in each iteration, because the benchmarks are registered with UseManualTime.
    state.SetIterationTime(chartTime);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chart_ms"] = chartSeconds / n * 1e3;
  state.counters["reference_ms"] = referenceSeconds / n * 1e3;
  // Above 1 the chart is slower than its reference: 3 ms against 2 ms gives 1.5.
  state.counters["ratio"] = referenceSeconds > 0 ? chartSeconds / referenceSeconds : 0;
}

void OverviewLine(benchmark::State& state) {
  // The setup is built once, outside the timing, and outlives the lambdas that capture it by
  // reference.
  const auto setup = overview(static_cast<std::size_t>(state.range(0)));
  AgainstDirect(state, [&] { return drawView(setup); }, [&] { return drawDirect(setup); });
}

void ThirtyDayChart(benchmark::State& state) {
  const auto setup = thirtyDays(static_cast<std::size_t>(state.range(0)));
  AgainstDirect(state, [&] { return drawView(setup); }, [&] { return drawDirect(setup); });
}

void DonutPie(benchmark::State& state) {
  const auto slices = std::make_shared<Slices>(static_cast<std::size_t>(state.range(0)));
  // The view gets the shared pointer to use as its data source; the reference only reads the
  // slices.
  AgainstDirect(state, [&] { return drawPieView(slices); }, [&] { return drawPieDirect(*slices); });
}

}  // namespace

// Each chart runs at its usual size, then at 10 and 100 times that, to show how the time and the
// ratio grow.
BENCHMARK(OverviewLine)->ArgName("points")->Arg(7)->Arg(70)->Arg(700)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ThirtyDayChart)->ArgName("points")->Arg(30)->Arg(300)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DonutPie)->ArgName("slices")->Arg(6)->Arg(60)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond);
