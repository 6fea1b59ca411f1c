#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/PieChartView.h"
#include "stats/MZChartKit.h"
#include "stats/MZPieList.h"
#include "stats/MZStatisticModels.h"

// The period's page views as two donut pies, by page type and by visit source, each loading on
// its own. The hole shows the chosen slice. Touch modes: 2 when a slice holds more than nine
// tenths (a touch opens the legend of all slices), 1 when two or more slices hold less than 3 %
// (a touch on one of them opens the legend of those, "更多"), else 0 (a touch selects). Pushed
// by the traffic chart on its own navigation controller.
class MZPVFlowController : public MZStatisticBaseController,
                           public platform::PieChartDataSource,
                           public platform::PieChartDelegate {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "pvflow";
  static constexpr const char* kTitle = "流量扇形图";
  static constexpr const char* kNoData = "暂无数据";
  static constexpr const char* kPrompt = "点击色块\n查看数据";
  static constexpr const char* kHelpPicture = "nav_help_btn";
  static constexpr const char* kHelpLabel = "帮助";
  static constexpr double kPeriodBand = 44;

  std::shared_ptr<platform::Button> weekButton, monthButton, quarterButton;
  std::vector<MZFlowPageModel> pageFlowArray, visitFlowArray;
  std::vector<MZPieItemData> pageFlowSlices, visitFlowSlices;
  std::shared_ptr<platform::PieChartView> pageFlowPieChart, visitFlowPieChart;
  std::shared_ptr<platform::View> pageFlowInfoView, visitFlowInfoView;
  int pageChartAction = 0, visitChartAction = 0;
  bool defaultPageSelected = false, defaultVisitSelected = false;
  bool didScrolled = false;
  std::shared_ptr<MZPieListController> listController;

  void viewDidLoad() override;
  void initPieChart();
  void tryLoadPageFlowData(const std::string& interval);
  void tryLoadVisitFlowData(const std::string& interval);
  void loadPagePieChart() { loadPie(*pageFlowPieChart); }
  void loadVisitPieChart() { loadPie(*visitFlowPieChart); }
  void periodChangedAction(platform::Button& sender);
  std::string selectedInterval() const;
  void pushHelpController();

  // Index -2 no data, -1 the hint, else the slice's name, share and page views.
  void setContentOfChart(platform::PieChartView& pie, long index);
  void showListInPieChart(platform::PieChartView& pie);
  std::vector<std::string> centreTexts(const platform::PieChartView& pie) const;

  std::size_t numberOfSlicesInPieChart(platform::PieChartView& pie) override;
  double valueForSliceAtIndex(platform::PieChartView& pie, std::size_t index) override;
  platform::Color colorForSliceAtIndex(platform::PieChartView& pie, std::size_t index) override;
  bool shouldSelectSliceAtIndex(platform::PieChartView& pie, std::size_t index) override;
  void didDeselectSliceAtIndex(platform::PieChartView& pie, std::size_t index) override;
  void didFinishLoading(platform::PieChartView& pie) override;

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long) override { return 2; }
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override { return section == 0 ? 0 : 20; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override { table.deselectRow(indexPath, true); }
  void scrollViewDidScroll(platform::ScrollView&) override { didScrolled = true; }

 private:
  void loadPie(platform::PieChartView& pie);
  // The stored answer of the period, else the server's; taken only while the period is chosen.
  void loadOne(bool page, const std::string& interval);
  bool isPage(const platform::PieChartView& pie) const { return &pie == pageFlowPieChart.get(); }
  std::vector<MZPieItemData>& slicesOf(const platform::PieChartView& pie) {
    return isPage(pie) ? pageFlowSlices : visitFlowSlices;
  }
  std::shared_ptr<platform::View> infoOf(const platform::PieChartView& pie) const {
    return isPage(pie) ? pageFlowInfoView : visitFlowInfoView;
  }
};
