#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "stats/MZChartKit.h"
#include "stats/MZStatisticModels.h"

// The revenue chart: the paid revenue of 7, 30 or 90 days as one line of seven points, the
// period's income, highest day and daily average, a tooltip over the touched point, and a row to
// the revenue hub. Made by the chart container for "营收统计".
class MZRevenueController : public MZStatisticBaseController,
                            public platform::LineChartDelegate,
                            public platform::GestureRecognizerDelegate {
 public:
  static constexpr const char* kStoryboard = "Overview";
  static constexpr const char* kIdentifier = "revenueView";
  static constexpr double kTipTop = 37;
  static constexpr const char* kHubRow = "店铺营收";

  // The header with the chart, the period buttons (tags 0, 1, 2) and the three figures.
  std::shared_ptr<platform::View> topView, showChartView, dataView;
  std::shared_ptr<platform::Label> incomelb, incomeDayslb, highestPerDaylb, averagelb;
  std::shared_ptr<platform::Button> sevenBtn, thirtyBtn, ninetyBtn;

  std::shared_ptr<platform::LineChartView> lineChart;
  std::shared_ptr<platform::LineChartSeries> chartData;
  std::shared_ptr<MZChartTipView> tipView;
  std::vector<std::string> dataArray, dateArray;
  std::shared_ptr<platform::Button> selectedBtn;
  std::optional<MZFundDetailModel> fundDetailModel;
  std::shared_ptr<platform::TapGestureRecognizer> dismissTap;

  void viewDidLoad() override;
  void initialize();
  void initChart();
  // The stored reply while fresh, else the server's. An answer is taken only while its period is
  // still the chosen one, so a slow reply never draws under another period's caption.
  void tryLoadProfitData(const std::string& interval);
  void reloadChart();
  void daysChangeAction(platform::Button& sender);
  void showToolTip(platform::Point touch, std::size_t index, double x);
  std::string getDateWithIndex(std::size_t index) const;
  // "￥" and the amount as it came, the sign in 13-point type.
  static platform::AttributedText swithToAttributeStr(const std::string& amount);
  void dismiss();
  // "week", "month" or "quarter" by the chosen button's tag.
  std::string selectedInterval() const;

  void lineChartTouchedPoint(platform::Point touch, std::size_t pointIndex, double x) override;
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::View& touched) override;

  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 20; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void addborderLine(int index, bool vertical);
};
