#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

namespace platform {

// One line of a line chart. The chart reads `itemCount` values through `valueAt` when it is given
// the series (set data or update), so a provider may hold its owner weakly and answer 0 once the
// owner is gone.
struct LineChartSeries {
  Color color{1, 1, 1, 1};       // the line and the outline of its points
  Color pointColor{1, 1, 1, 1};  // the inside of a circle point
  double alpha = 1;
  std::size_t itemCount = 0;
  double lineWidth = 1;
  double pointSize = 6;  // a circle point's diameter; 0 draws no points
  bool circlePoints = false;
  std::function<double(std::size_t)> valueAt;
};

class LineChartDelegate {
 public:
  virtual ~LineChartDelegate() = default;
  // A touch or drag on the chart: the touch point, the index of the point nearest to it along x,
  // and that point's x in the chart (where the touched-point indicator now stands).
  virtual void lineChartTouchedPoint(Point touch, std::size_t pointIndex, double x) = 0;
};

// A line chart drawn by the headless screen layer. What it draws is computed here (plot area,
// points, labels), so tests read the numbers and the screen picture shows the same.
//
// Points stand at the centres of equal columns across the plot area; the y scale runs from
// min(0, smallest value) to the largest value of every series given (a flat chart gets a range
// of 1). The scale is fixed when series are given: showing a subset does not rescale.
class LineChartView : public View {
 public:
  static constexpr double kStrokeDuration = 1.0;  // seconds for an animated stroke
  static constexpr double kUpdateDuration = 0.4;  // seconds for an animated update
  static constexpr double kYLabelWidth = 36;
  static constexpr double kXLabelHeight = 18;
  static constexpr double kLabelFontSize = 10;
  // The least room between the texts of two neighbouring x labels.
  static constexpr double kXLabelGap = 2;

  struct AxisLabel {
    std::string text;
    Rect frame;
    // What draws it: when an x label would not fit its column with the gap to its neighbours,
    // every x label is drawn smaller (down to half size) by one font, measured with it.
    Font font = Font::system(kLabelFontSize);
  };

  explicit LineChartView(Rect frame = {});

  // --- settings
  bool showsCoordinateAxis() const { return showsAxis_; }
  void setShowsCoordinateAxis(bool on) { showsAxis_ = on; }
  // The x labels the screen gives and the y labels the chart works out.
  bool showsLabels() const { return showsLabels_; }
  void setShowsLabels(bool on) { showsLabels_ = on; }
  const std::vector<std::string>& xLabels() const { return xLabels_; }
  void setXLabels(std::vector<std::string> labels) { xLabels_ = std::move(labels); }
  double chartMargin() const { return margin_; }
  void setChartMargin(double margin) { margin_ = margin; }
  // Horizontal lines at the y labels' levels; none when unset.
  std::optional<Color> separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<Color> color) { separatorColor_ = color; }
  Color axisColor() const { return axisColor_; }
  void setAxisColor(Color color) { axisColor_ = color; }
  Color labelColor() const { return labelColor_; }
  void setLabelColor(Color color) { labelColor_ = color; }
  // The area under each shown line, filled in one colour.
  bool fillsArea() const { return fillsArea_; }
  void setFillsArea(bool on) { fillsArea_ = on; }
  Color areaColor() const { return areaColor_; }
  void setAreaColor(Color color) { areaColor_ = color; }
  bool showsTouchIndicator() const { return showsIndicator_; }
  void setShowsTouchIndicator(bool on);
  // Intervals between y labels (labels = count + 1).
  int yLabelCount() const { return yLabelCount_; }
  void setYLabelCount(int count) { yLabelCount_ = count < 1 ? 1 : count; }

  // --- data and drawing
  // Gives the series (their values are read now); nothing is drawn until the next stroke.
  void setChartData(std::vector<std::shared_ptr<LineChartSeries>> series);
  const std::vector<std::shared_ptr<LineChartSeries>>& chartData() const { return series_; }
  // Draws the given series afresh, the lines growing from left to right over kStrokeDuration on
  // the main loop's clock when animated.
  void strokeChart(bool animated);
  // Gives new series and moves the drawn lines to them over kUpdateDuration: each line from the
  // old line of the same series, else from the old line in its place.
  void updateChartData(std::vector<std::shared_ptr<LineChartSeries>> series);
  // Shows exactly these of the given series (by identity): same scale, same data, no new stroke.
  void showOnly(const std::vector<std::shared_ptr<LineChartSeries>>& shown);
  bool isShown(const LineChartSeries& series) const;
  // Whether the chart was ever stroked or updated.
  bool hasDrawn() const { return drawn_; }
  // Set by the screens for a drawing without data; every stroke and update clears it.
  bool isEmpty() const { return empty_; }
  void setEmpty(bool empty) { empty_ = empty; }

  // --- what is drawn
  Rect plotRect() const;
  double yMinimum() const { return yMin_; }
  double yMaximum() const { return yMax_; }
  std::size_t pointCount() const;
  // The x of point i (column centres).
  double xOfPoint(std::size_t index) const;
  // A series' points as they stand once every animation has ended.
  std::vector<Point> pointsOf(std::size_t seriesIndex) const;
  // The points as drawn at the main loop's current time (mid-update they lie between old and new).
  std::vector<Point> drawnPointsOf(std::size_t seriesIndex) const;
  // 0..1: how far an animated stroke has drawn the lines (1 when not animating).
  double strokeProgress() const;
  std::vector<AxisLabel> xLabelFrames() const;
  std::vector<AxisLabel> yLabels() const;

  // --- touch
  // Hidden by giving it an empty frame, as the screens do after a tooltip closes.
  const std::shared_ptr<View>& touchIndicator() const { return indicator_; }
  void setDelegate(std::weak_ptr<LineChartDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<LineChartDelegate> delegate() const { return delegate_.lock(); }
  // A touch or drag at a point of the chart's own coordinates; ignored while there are no points.
  void touch(Point location);

  void draw(Canvas& canvas) const override;
  // The x labels and each shown line's values, for the text display.
  std::string displayedText() const override;

 private:
  struct Line {
    std::shared_ptr<LineChartSeries> series;
    std::vector<double> values;
    std::vector<double> previous;  // the values an update moves from; empty when there is none
    bool shown = true;
  };
  void take(std::vector<std::shared_ptr<LineChartSeries>> series, bool keepPrevious);
  double yOf(double value) const;
  double updateProgress() const;
  double secondsSince(TimePoint start) const;

  bool showsAxis_ = true;
  bool showsLabels_ = true;
  bool fillsArea_ = false;
  bool showsIndicator_ = true;
  std::vector<std::string> xLabels_;
  double margin_ = 20;
  std::optional<Color> separatorColor_;
  Color axisColor_{0.6, 0.6, 0.6, 1};
  Color labelColor_{0.6, 0.6, 0.6, 1};
  Color areaColor_{1, 1, 1, 0.3};
  int yLabelCount_ = 5;

  std::vector<std::shared_ptr<LineChartSeries>> series_;
  std::vector<Line> lines_;
  double yMin_ = 0;
  double yMax_ = 1;
  bool drawn_ = false;
  bool empty_ = false;
  bool stroked_ = false;  // a stroke or update made the lines visible
  std::optional<TimePoint> strokeStart_;
  std::optional<TimePoint> updateStart_;
  std::shared_ptr<View> indicator_;
  std::weak_ptr<LineChartDelegate> delegate_;
};

}  // namespace platform
