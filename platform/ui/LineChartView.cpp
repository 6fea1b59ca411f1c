/*
 * Turns series of numbers into a line chart's scale, points, labels and drawing. take reads the
 * values into lines_ and fixes the y range; plotRect, xOfPoint and yOf then map them to
 * coordinates, which drawing, touch handling and label frames share. Animated strokes and updates
 * record a start time from the main loop's clock, and progress is computed from it on each
 * request, with no timer here. The lines stay undrawn until a stroke or an update has run.
 */
#include "platform/ui/LineChartView.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <system_error>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/FontMetrics.h"

namespace platform {

namespace {

// Up to two decimals, without trailing zeros: "12", "12.5", "0.25".
std::string formatValue(double value) {
  // The screen's digest reads the chart's words after every turn of an idle loop: no printf here.
  char text[400];  // the widest double in fixed notation
  // A finite value gets a point and two decimals; the longest, with a sign and 309 digits before
  // the point, takes 313 characters.
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  if (written.ec != std::errc()) return "?";
  std::string out(text, written.ptr);
  // Trimming stops at the point, so 100.00 gives 100 and not 1. Text without a point, such as inf,
  // is left alone.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // A value of -0.001 is written as -0.00 and trimmed to -0.
  return out == "-0" ? "0" : out;
}

// The given alpha scales the colour's own: 0.3 at alpha 0.5 gives 0.15.
Color withAlpha(Color c, double alpha) { return Color{c.red, c.green, c.blue, c.alpha * std::clamp(alpha, 0.0, 1.0)}; }

}  // namespace

LineChartView::LineChartView(Rect frame) : View(frame), indicator_(std::make_shared<View>()) {
  setBackgroundColor(std::nullopt);
  indicator_->setBackgroundColor(Color{1, 1, 1, 0.6});
  indicator_->setUserInteractionEnabled(false);
  addSubview(indicator_);
}

void LineChartView::setShowsTouchIndicator(bool on) {
  showsIndicator_ = on;
  indicator_->setHidden(!on);
}

// Rebuilds lines_ and the y range from the series. With keepPrevious, the lines_ standing on entry
// serve as the old lines, so they must stay in place until the loop ends.
void LineChartView::take(std::vector<std::shared_ptr<LineChartSeries>> series, bool keepPrevious) {
  std::vector<Line> lines;
  lines.reserve(series.size());
  double lo = 0, hi = 0;
  bool any = false;
  for (const auto& s : series) {
    // Null series get no line, so a series can have a lower index in lines_ than in series_.
    if (!s) continue;
    Line line;
    line.series = s;
    line.values.reserve(s->itemCount);
    for (std::size_t i = 0; i < s->itemCount; ++i) {
      double v = s->valueAt ? s->valueAt(i) : 0;
      // A value that is no number would put the whole line outside the chart.
      if (!std::isfinite(v)) v = 0;
      line.values.push_back(v);
      // The first value seeds hi without a comparison to 0, so -5 and -2 give a range from -5 to
      // -2, while 3 and 8 give 0 to 8.
      lo = any ? std::min(lo, v) : std::min(0.0, v);
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
    if (keepPrevious) {
      // A line moves from the old line of the same series, else from the old line in its place.
      const Line* from = nullptr;
      for (const auto& old : lines_) {
        if (old.series == s) from = &old;
      }
      if (from) line.shown = from->shown;
      // A line matched by place alone keeps the default and is shown; only a match by series
      // inherits shown.
      if (!from && lines.size() < lines_.size()) from = &lines_[lines.size()];
      // Only a line of the same length moves point by point; another one is drawn anew.
      if (from && from->values.size() == line.values.size()) line.previous = from->values;
    }
    lines.push_back(std::move(line));
  }
  series_ = std::move(series);
  lines_ = std::move(lines);
  yMin_ = std::min(0.0, lo);
  yMax_ = any ? hi : 1;
  // A flat range would divide by zero in yOf: values all 0 give 0 to 1, values all -3 give -3 to
  // -2.
  if (yMax_ <= yMin_) yMax_ = yMin_ + 1;
}

void LineChartView::setChartData(std::vector<std::shared_ptr<LineChartSeries>> series) { take(std::move(series), false); }

void LineChartView::strokeChart(bool animated) {
  for (auto& line : lines_) line.previous.clear();
  stroked_ = true;
  drawn_ = true;
  empty_ = false;
  updateStart_.reset();
  if (animated) {
    strokeStart_ = RunLoop::main().now();
  } else {
    strokeStart_.reset();
  }
}

void LineChartView::updateChartData(std::vector<std::shared_ptr<LineChartSeries>> series) {
  // Mid-update, the lines move on from where they stand now.
  std::vector<std::vector<double>> standing;
  const double q = updateProgress();
  for (const auto& line : lines_) {
    std::vector<double> now = line.values;
    if (!line.previous.empty() && q < 1) {
      for (std::size_t i = 0; i < now.size(); ++i) now[i] = line.previous[i] + (line.values[i] - line.previous[i]) * q;
    }
    standing.push_back(std::move(now));
  }
  auto before = lines_;
  // take sees these blended values as the old ones, so a second update halfway from 2 to 6 sets
  // out from 4.
  for (std::size_t i = 0; i < before.size(); ++i) before[i].values = standing[i];
  lines_ = std::move(before);
  take(std::move(series), true);
  stroked_ = true;
  drawn_ = true;
  empty_ = false;
  updateStart_ = RunLoop::main().now();
}

void LineChartView::showOnly(const std::vector<std::shared_ptr<LineChartSeries>>& shown) {
  for (auto& line : lines_) line.shown = std::find(shown.begin(), shown.end(), line.series) != shown.end();
}

bool LineChartView::isShown(const LineChartSeries& series) const {
  for (const auto& line : lines_) {
    if (line.series.get() == &series) return line.shown;
  }
  return false;
}

Rect LineChartView::plotRect() const {
  const double left = margin_ + (showsLabels_ ? kYLabelWidth : 0);
  const double bottom = margin_ + (showsLabels_ ? kXLabelHeight : 0);
  const Rect b = bounds();
  // With the default settings a 300 by 200 chart gets a plot at (56, 20) of 224 by 142. The clamps
  // keep a chart smaller than its margins from getting a negative size.
  return Rect(left, margin_, std::max(0.0, b.width() - left - margin_), std::max(0.0, b.height() - margin_ - bottom));
}

std::size_t LineChartView::pointCount() const {
  std::size_t n = 0;
  for (const auto& line : lines_) n = std::max(n, line.values.size());
  return n;
}

double LineChartView::xOfPoint(std::size_t index) const {
  const Rect plot = plotRect();
  // Labels count as columns too, so they stay under their points when there are more of them. In a
  // plot 224 wide starting at 56, seven columns are 32 wide and point 0 stands at 72.
  const std::size_t n = std::max<std::size_t>(1, std::max(pointCount(), xLabels_.size()));
  return plot.minX() + plot.width() / static_cast<double>(n) * (static_cast<double>(index) + 0.5);
}

double LineChartView::yOf(double value) const {
  const Rect plot = plotRect();
  // y grows downwards, so yMin_ lies on the plot's bottom edge and yMax_ on its top.
  return plot.maxY() - (value - yMin_) / (yMax_ - yMin_) * plot.height();
}

std::vector<Point> LineChartView::pointsOf(std::size_t seriesIndex) const {
  std::vector<Point> points;
  if (seriesIndex >= lines_.size()) return points;
  const auto& values = lines_[seriesIndex].values;
  for (std::size_t i = 0; i < values.size(); ++i) points.push_back({xOfPoint(i), yOf(values[i])});
  return points;
}

double LineChartView::secondsSince(TimePoint start) const {
  return std::chrono::duration<double>(RunLoop::main().now() - start).count();
}

double LineChartView::strokeProgress() const {
  if (!strokeStart_) return 1;
  return std::clamp(secondsSince(*strokeStart_) / kStrokeDuration, 0.0, 1.0);
}

double LineChartView::updateProgress() const {
  if (!updateStart_) return 1;
  return std::clamp(secondsSince(*updateStart_) / kUpdateDuration, 0.0, 1.0);
}

std::vector<Point> LineChartView::drawnPointsOf(std::size_t seriesIndex) const {
  auto points = pointsOf(seriesIndex);
  if (seriesIndex >= lines_.size()) return points;
  const auto& line = lines_[seriesIndex];
  const double q = updateProgress();
  if (!line.previous.empty() && q < 1) {
    // A quarter of the way from 2 to 6 the point stands at 3, placed on the new scale.
    for (std::size_t i = 0; i < points.size(); ++i) points[i].y = yOf(line.previous[i] + (line.values[i] - line.previous[i]) * q);
  }
  return points;
}

std::vector<LineChartView::AxisLabel> LineChartView::xLabelFrames() const {
  std::vector<AxisLabel> out;
  if (!showsLabels_) return out;
  const Rect plot = plotRect();
  const double column = plot.width() / static_cast<double>(std::max<std::size_t>(1, std::max(pointCount(), xLabels_.size())));
  // One size for the whole axis: the widest label decides it.
  Font font = Font::system(kLabelFontSize);
  double widest = 0;
  for (const auto& text : xLabels_) widest = std::max(widest, FontMetrics::width(text, font));
  const double room = std::max(0.0, column - kXLabelGap);
  if (widest > room && widest > 0) {
    // Rounded down to a hundredth of a point, so the measured text never passes its room.
    font = Font::system(std::floor(kLabelFontSize * std::max(0.5, room / widest) * 100) / 100);
  }
  for (std::size_t i = 0; i < xLabels_.size(); ++i) {
    out.push_back({xLabels_[i], Rect(xOfPoint(i) - column * 0.5, plot.maxY() + 2, column, kXLabelHeight - 2), font});
  }
  return out;
}

std::vector<LineChartView::AxisLabel> LineChartView::yLabels() const {
  std::vector<AxisLabel> out;
  if (!showsLabels_) return out;
  const Rect plot = plotRect();
  const double lineHeight = kLabelFontSize * 1.25;
  for (int i = 0; i <= yLabelCount_; ++i) {
    // A range of 0 to 10 with 5 intervals gives 0, 2, 4, 6, 8 and 10. setYLabelCount keeps the
    // divisor at least 1.
    const double value = yMin_ + (yMax_ - yMin_) * i / yLabelCount_;
    const double y = yOf(value);
    out.push_back({formatValue(value), Rect(plot.minX() - kYLabelWidth, y - lineHeight * 0.5, kYLabelWidth - 4, lineHeight)});
  }
  return out;
}

void LineChartView::touch(Point location) {
  const std::size_t n = pointCount();
  if (n == 0) return;
  const Rect plot = plotRect();
  const double column = plot.width() / static_cast<double>(std::max(n, xLabels_.size()));
  // Inverts xOfPoint: with the plot starting at 56 and columns of 32, an x of 150 gives 2.44, so
  // point 2 is chosen, at x 136.
  const double raw = column > 0 ? (location.x - plot.minX()) / column - 0.5 : 0;
  // Touches outside the plot, or over label columns past the last point, go to the nearest end
  // point. The finite check comes first because converting NaN to an integer is undefined.
  const auto index = static_cast<std::size_t>(std::clamp(std::round(std::isfinite(raw) ? raw : 0), 0.0, static_cast<double>(n - 1)));
  const double x = xOfPoint(index);
  indicator_->setFrame(Rect(x - 0.5, plot.minY(), 1, plot.height()));
  if (auto delegate = delegate_.lock()) delegate->lineChartTouchedPoint(location, index, x);
}

void LineChartView::draw(Canvas& canvas) const {
  View::draw(canvas);
  const Rect plot = plotRect();
  if (separatorColor_ && showsLabels_) {
    for (const auto& label : yLabels()) canvas.fillRect(Rect(plot.minX(), std::floor(label.frame.midY()), plot.width(), 0.5), *separatorColor_);
  }
  if (showsAxis_) {
    canvas.fillRect(Rect(plot.minX(), plot.minY(), 1, plot.height()), axisColor_);
    canvas.fillRect(Rect(plot.minX(), plot.maxY() - 1, plot.width(), 1), axisColor_);
  }
  if (showsLabels_) {
    const Font font = Font::system(kLabelFontSize);
    for (const auto& label : xLabelFrames()) canvas.drawText(label.text, label.frame, label.font, labelColor_, TextAlignment::Center, 1);
    for (const auto& label : yLabels()) canvas.drawText(label.text, label.frame, font, labelColor_, TextAlignment::Right, 1);
  }
  if (!stroked_) return;
  // An animated stroke reveals the lines from the plot's left edge to the right.
  const double reach = plot.minX() + plot.width() * strokeProgress();
  for (std::size_t s = 0; s < lines_.size(); ++s) {
    const auto& line = lines_[s];
    if (!line.shown || line.values.empty()) continue;
    const auto all = drawnPointsOf(s);
    std::vector<Point> visible;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].x <= reach) {
        visible.push_back(all[i]);
      } else {
        if (i > 0) {
          const Point a = all[i - 1], b = all[i];
          // Point a is at or before reach and b is beyond it, so the divisor is positive. From
          // (72, 100) to (104, 60) with reach 80, t is 0.25 and the line ends at (80, 90).
          const double t = (reach - a.x) / (b.x - a.x);
          if (t > 0) visible.push_back({reach, a.y + (b.y - a.y) * t});
        }
        break;
      }
    }
    if (visible.empty()) continue;
    const auto& series = *line.series;
    // The outline drops to the plot's foot at both ends; a single point would enclose no area.
    if (fillsArea_ && visible.size() > 1) {
      std::vector<Point> area{{visible.front().x, plot.maxY()}};
      area.insert(area.end(), visible.begin(), visible.end());
      area.push_back({visible.back().x, plot.maxY()});
      canvas.fillPolygon(area, withAlpha(areaColor_, series.alpha));
    }
    canvas.strokePolyline(visible, series.lineWidth, withAlpha(series.color, series.alpha));
    if (series.circlePoints && series.pointSize > 0) {
      // Goes over all rather than visible, so the cut end of a half-drawn line gets no circle.
      for (std::size_t i = 0; i < all.size() && all[i].x <= reach; ++i) {
        canvas.fillCircle(all[i], series.pointSize * 0.5, withAlpha(series.pointColor, series.alpha));
        canvas.strokeCircle(all[i], series.pointSize * 0.5, std::max(0.5, series.lineWidth), withAlpha(series.color, series.alpha));
      }
    }
  }
}

std::string LineChartView::displayedText() const {
  std::string out = "chart";
  if (!xLabels_.empty() && showsLabels_) {
    out += " [";
    for (std::size_t i = 0; i < xLabels_.size(); ++i) out += (i ? " " : "") + xLabels_[i];
    out += "]";
  }
  // The figures drawn beside the plot, from its foot up, as a person reads the scale.
  std::string scale;
  for (const auto& label : yLabels()) scale += " " + label.text;
  if (!scale.empty()) scale = "; scale:" + scale;
  if (!stroked_) return out + " (not drawn)" + scale;
  if (empty_) return out + " (empty)" + scale;
  std::size_t number = 0;
  for (const auto& line : lines_) {
    // Hidden lines are counted too, so a line keeps its number when others are hidden.
    ++number;
    if (!line.shown) continue;
    out += "; line " + std::to_string(number) + ":";
    // These are the values an update moves towards, even while the line is still on its way.
    for (double v : line.values) out += " " + formatValue(v);
  }
  return out + scale;
}

}  // namespace platform
