#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"
#include "ui/MZChartTipView.h"
#include "ui/MZGradientLayer.h"
#include "platform/ui/ViewController.h"

// Base of every chart screen. The chart container shows only the screen's table view, so the
// screen has no navigation controller of its own: the container hands its own over in
// `navController`, and every further page is pushed there.
class MZStatisticBaseController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
 public:
  // Held weakly: the navigation controller holds the container, which holds this screen.
  std::weak_ptr<platform::NavigationController> navController;
  std::shared_ptr<platform::TableView> tableView;

  // Opens the address as a plain web page (no bridge) on `navController`; nothing without one.
  void pushH5Controller(const std::string& url);

  // The pie palettes: up to 8 slices Few, 9 to 11 Mid, 12 or more Multi; indices wrap.
  static platform::Color colorForSlice(std::uint64_t index, std::uint64_t totalSlice);
  static platform::Color colorForFewSlice(std::uint64_t index);
  static platform::Color colorForMidSlice(std::uint64_t index);
  static platform::Color colorForMultiSlice(std::uint64_t index);

  void loadView() override;
  long numberOfRows(platform::TableView&, long) override { return 0; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
};

// One series of a line chart and whether it is drawn and listed in the tooltip.
struct MZChartData {
  std::shared_ptr<platform::LineChartSeries> lineChartData = std::make_shared<platform::LineChartSeries>();
  bool showInChart = true;
};

// One slice of a donut pie as the screens compute it.
struct MZPieItemData {
  std::string name;
  std::uint64_t value = 0;
  double percent = 0;
  platform::Color color{};
  std::string unit{};
};

// The common chart screen's helpers, shared by the revenue, order and fans charts.
namespace MZChartScreen {

constexpr std::size_t kPoints = 7;
// The header's height: two fifths of the screen, at least 270.
double headerHeight();
// A number's text as the chart reads it: its leading decimal number, 0 without one.
double chartValue(const std::string& text);
// "yyyyMMdd" to "M月d日"; a date that does not parse gives its own text.
std::string xLabelDate(const std::string& date);
// "yyyyMMdd" to "yyyy/M/d"; a date that does not parse gives its own text.
std::string tipDate(const std::string& date);
// The tooltip date of point `index`: one date in the week and for the last point, otherwise the
// range to the next point's date (its year left out when it is not a later year).
std::string dateForIndex(const std::vector<std::string>& dates, std::size_t index, bool week);
// "(日均)" for every point but the last outside the week.
std::string dayAverageMark(std::size_t index, std::size_t count, bool week);
// Gives the series to the chart by its state: the first drawing and a drawing after the empty
// state are strokes, an empty reload is an update that sets the empty flag, any other an update.
void handOver(platform::LineChartView& chart, const std::vector<std::shared_ptr<platform::LineChartSeries>>& series,
              bool usable);

}  // namespace MZChartScreen
