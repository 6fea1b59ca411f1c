#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace platform {

class PieChartView;

class PieChartDataSource {
 public:
  virtual ~PieChartDataSource() = default;
  virtual std::size_t numberOfSlicesInPieChart(PieChartView& pie) = 0;
  virtual double valueForSliceAtIndex(PieChartView& pie, std::size_t index) = 0;
  virtual Color colorForSliceAtIndex(PieChartView& pie, std::size_t index) = 0;
};

class PieChartDelegate {
 public:
  virtual ~PieChartDelegate() = default;
  // Asked before a slice is selected, by a touch or from code.
  virtual bool shouldSelectSliceAtIndex(PieChartView&, std::size_t) { return true; }
  virtual void willSelectSliceAtIndex(PieChartView&, std::size_t) {}
  virtual void didSelectSliceAtIndex(PieChartView&, std::size_t) {}
  virtual void willDeselectSliceAtIndex(PieChartView&, std::size_t) {}
  virtual void didDeselectSliceAtIndex(PieChartView&, std::size_t) {}
  // The drawing animation of a reload ended.
  virtual void didFinishLoading(PieChartView&) {}
};

// A donut pie computed here, so tests read what is drawn. Slices run clockwise from the start
// angle (radians, screen coordinates: y grows downwards); a touch in the hole or outside the pie
// selects nothing. While the pie has no slices and the placeholder is on, a disc of
// RGB(220,225,233) with radius r - 4 stands in for it.
class PieChartView : public View {
 public:
  static constexpr double kAnimationDuration = 0.5;  // seconds at speed 1
  static constexpr double kPi = 3.14159265358979323846;

  struct Slice {
    double value = 0;
    Color color;
    double startAngle = 0, endAngle = 0;  // radians from the start angle's direction
  };

  explicit PieChartView(Rect frame = {});
  ~PieChartView() override { timer_.invalidate(); }

  void setDataSource(std::weak_ptr<PieChartDataSource> source) { dataSource_ = std::move(source); }
  void setDelegate(std::weak_ptr<PieChartDelegate> delegate) { delegate_ = std::move(delegate); }

  double startAngle = kPi / 2;
  double animationSpeed = 1;
  double labelRadius = 0;
  bool showLabel = false, showPercentage = false;
  bool showsPlaceholder = true;
  // The hole: pie radius × ratio, a third of the radius when the ratio is 0 or above 1.
  double innerRatio = 0;

  Point pieCenter() const;
  double pieRadius() const;
  double holeRadius() const;
  double placeholderRadius() const { return pieRadius() - 4; }
  static Color placeholderColor() { return Color::rgb255(220, 225, 233); }
  bool isPlaceholderShown() const { return showsPlaceholder && slices_.empty(); }

  // Reads the slices and draws them afresh: the didFinishLoading call follows the animation.
  void reloadData();
  // Drops every slice (and the selection).
  void clearSlices();
  const std::vector<Slice>& slices() const { return slices_; }
  // How far the drawing animation has gone, 0..1.
  double loadProgress() const;
  std::optional<std::size_t> selectedIndex() const { return selected_; }
  // Selects as a touch would: the selected slice lets go, then the delegate is asked; answers
  // whether it was selected.
  bool setSliceSelectedAtIndex(std::size_t index);
  void setSliceDeselectedAtIndex(std::size_t index);
  // The slice under a point of the pie's own coordinates, nothing in the hole or outside.
  std::optional<std::size_t> sliceAtPoint(Point location) const;
  // A touch: selects the slice under it, or deselects it when it was the selected one.
  void touch(Point location);

  void draw(Canvas& canvas) const override;
  std::string displayedText() const override;

 private:
  void finishLoading();

  std::weak_ptr<PieChartDataSource> dataSource_;
  std::weak_ptr<PieChartDelegate> delegate_;
  std::vector<Slice> slices_;
  std::optional<std::size_t> selected_;
  std::optional<TimePoint> loadStart_;
  Timer timer_;
};

}  // namespace platform
