#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PieChartView.h"
#include "stats/MZChartKit.h"
#include "stats/MZPieList.h"
#include "stats/MZStatisticModels.h"

// The fans by gender and by buying as two donut pies, the chosen slice written in the hole. A pie
// where one slice holds more than nine tenths (mode 2) opens the legend on a touch instead of
// selecting; otherwise (mode 0) the largest slice is selected 0.1 s after the drawing.
class MZFanBasicInfoController : public MZStatisticBaseController,
                                 public platform::PieChartDataSource,
                                 public platform::PieChartDelegate {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "fanbasicinfo";
  static constexpr const char* kTitle = "粉丝基本信息";
  static constexpr const char* kNoData = "暂无数据";
  static constexpr const char* kPrompt = "点击色块\n查看数据";

  std::optional<MZFanInfoModel> fanInfoModel;
  std::vector<MZFlowPageModel> sexFlowArray, behaviorFlowArray;
  std::vector<MZPieItemData> sexFlowSlices, behaviorFlowSlices;
  std::shared_ptr<platform::PieChartView> sexFlowPieChart, behaviorFlowPieChart;
  std::shared_ptr<platform::View> sexFlowInfoView, behaviorFlowInfoView;
  int sexChartAction = 0, behaviorChartAction = 0;
  bool defaultSexSelected = false, defaultBehaviorSelected = false;
  bool didScrolled = false;
  std::shared_ptr<MZPieListController> listController;

  void viewDidLoad() override;
  void initPieChart();
  // Both pies from `fanInfoModel`.
  void showModel();
  void loadPie(platform::PieChartView& pie);
  // Index -2 no data, -1 the prompt, else the slice's name, share and count.
  void setContentOfChart(platform::PieChartView& pie, long index);
  void showListInPieChart(platform::PieChartView& pie);
  // The four labels of a pie's centre, as shown.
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
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override { table.deselectRow(indexPath, true); }

 private:
  bool isSex(const platform::PieChartView& pie) const { return &pie == sexFlowPieChart.get(); }
  std::vector<MZPieItemData>& slicesOf(const platform::PieChartView& pie) { return isSex(pie) ? sexFlowSlices : behaviorFlowSlices; }
  std::shared_ptr<platform::View> infoOf(const platform::PieChartView& pie) const {
    return isSex(pie) ? sexFlowInfoView : behaviorFlowInfoView;
  }
};
