#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "service/PLTorvaneService.h"
#include "stats/MZChartKit.h"
#include "stats/MZStatisticService.h"

// The chart screens with lines that a legend switches off and on (orders, fans, traffic,
// interaction): the header
// with the chart and the period buttons (tags 1, 2, 3, selected while chosen), the legend entries
// with their counts, the cache-then-server load of the chosen period and the tooltip of the shown
// series. The last shown series cannot be hidden, and after every drawing the chart shows only
// the shown series, so the legend and the lines agree.
class MZSeriesChartController : public MZStatisticBaseController,
                                public platform::LineChartDelegate,
                                public platform::GestureRecognizerDelegate {
 public:
  static constexpr double kTipTop = 36;
  static constexpr double kLegendHeight = 70;

  // One series: its chart data, value texts and legend entry.
  struct Series {
    MZChartData data;
    std::vector<std::string> values;
    std::shared_ptr<platform::View> entry;
    std::shared_ptr<platform::Label> countLabel, hintLabel;
    std::shared_ptr<platform::ImageView> mark;
    std::shared_ptr<platform::TapGestureRecognizer> tap;
  };

  std::shared_ptr<platform::View> headerView, chartHostView, generalInfoView;
  std::shared_ptr<platform::Button> weekButton, monthButton, quarterButton;
  std::shared_ptr<platform::LineChartView> lineChart;
  std::vector<Series> series;  // one per hint of the look
  std::vector<std::string> timeArray;
  std::shared_ptr<MZChartTipView> tipView;
  std::shared_ptr<platform::TapGestureRecognizer> dismissTap;

  void viewDidLoad() override;
  // The period button's tag: 1 "week", 2 "month", 3 "quarter".
  void periodChangedAction(platform::Button& sender);
  // Flips series i when another one stays shown.
  void seriesChartAction(std::size_t index);
  // Legend dimming and the shown lines.
  void reloadChart();
  void showToolTip(platform::Point touch, std::size_t index, double x);
  std::string getDateWithIndex(std::size_t index) const;
  void dismiss();
  std::string selectedInterval() const;
  bool isWeek() const { return weekButton->isSelected(); }

  void lineChartTouchedPoint(platform::Point touch, std::size_t pointIndex, double x) override;
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::View& touched) override;

 protected:
  struct Look {
    platform::Color gradientTop, gradientBottom, separator, axis, legendLine;
    std::vector<const char*> hints;
    std::vector<const char*> tipFormats;  // one "%s" for the mark, one "%d" for the value
    // The points' fill colours; none: blue, red, green.
    std::vector<platform::Color> fills{};
    // The legend's divider lines' border width.
    double legendLineWidth = 0.5;
    // The line along the legend's top; none: the dividers' colour.
    std::optional<platform::Color> legendTopLine{};
  };
  virtual Look look() const = 0;
  // Builds the rows under the legend into the header below `top`; answers the header's height.
  virtual double buildBelowLegend(double top) { return top; }
  // The legend's lines once its entries are in place: one along its top, and one at the right
  // edge of every entry but the last.
  virtual void addLegendLines(const Look& look, double width);
  // A divider: a layer drawn by its border alone.
  static std::shared_ptr<platform::Layer> dividerLine(platform::Rect frame, platform::Color colour, double borderWidth);
  // What a screen does between building and the first load of the week.
  virtual void beforeFirstLoad() {}
  virtual void tryLoadData(const std::string& interval) = 0;
  // Fills the series and the figures from the screen's model; answers whether it was usable.
  virtual bool fillFromModel() = 0;
  virtual void showEmptyFigures() = 0;

  // Fills, then hands the three series to the chart and shows only the shown ones.
  void loadChart();
  // The pair of calls for `interval`: the stored reply while fresh, else the server's. An answer
  // is taken only while its period is still the chosen one; a failed server answer is a toast.
  template <class Model>
  void loadPeriod(const std::string& interval,
                  std::function<MZStatisticService::Task(const std::string&, bool, PLResultCompletion<Model>)> call,
                  std::function<void(MZSeriesChartController&, std::optional<Model>)> take);

 private:
  void initChart();
  void initialize();
};

template <class Model>
void MZSeriesChartController::loadPeriod(
    const std::string& interval,
    std::function<MZStatisticService::Task(const std::string&, bool, PLResultCompletion<Model>)> call,
    std::function<void(MZSeriesChartController&, std::optional<Model>)> take) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto current = [weak, interval]() -> std::shared_ptr<MZSeriesChartController> {
    auto self = std::dynamic_pointer_cast<MZSeriesChartController>(weak.lock());
    return self && self->selectedInterval() == interval ? self : nullptr;
  };
  call(interval, false,
       {[current, interval, call, take](platform::Result<Model> stored) {
          auto self = current();
          if (!self) return;
          if (stored) {
            take(*self, std::move(*stored));
            self->loadChart();
            return;
          }
          call(interval, true,
               {[current, take](platform::Result<Model> fresh) {
                  auto self = current();
                  if (!self) return;  // another period was chosen meanwhile
                  if (!fresh) MZErrorToast::show(fresh.error(), "获取数据失败");
                  take(*self, fresh ? std::optional(std::move(*fresh)) : std::nullopt);
                  self->loadChart();
                },
                "series chart"});
        },
        "series chart stored"});
}
