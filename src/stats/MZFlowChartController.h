#pragma once

#include <memory>
#include <optional>
#include <string>

#include "stats/MZSeriesChartController.h"

// The traffic chart: visitors (UV) and page views (PV) of the period over a cyan gradient, the two
// totals that switch their lines, and four rows into the traffic rankings. Made by the chart
// container for "流量统计", which puts its help and pies buttons in the navigation bar.
class MZFlowChartController : public MZSeriesChartController {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "flowchart";
  static constexpr const char* kRankStoryboard = "Rank";
  static constexpr double kRowHeight = 45;
  static constexpr double kHeaderHeight = 20;
  // The rows' texts and the ranking screens they open.
  static constexpr const char* kRowTexts[] = {"每日流量分析", "页面浏览排行", "访问地域", "商品统计"};
  static constexpr const char* kRowScreens[] = {"flowRank", "browseRank", "regionRank", "rank"};

  std::optional<MZFlowDashboardModel> flowModel;

  void tryLoadFlowData(const std::string& interval) { tryLoadData(interval); }
  void uvAction() { seriesChartAction(0); }
  void pvAction() { seriesChartAction(1); }
  void pushHelpController();
  void pushPVFlowController();

  long numberOfRows(platform::TableView&, long) override { return 4; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  std::optional<double> heightForHeader(platform::TableView&, long) override { return kHeaderHeight; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void viewDidLayoutSubviews() override;

 protected:
  Look look() const override;
  void tryLoadData(const std::string& interval) override;
  bool fillFromModel() override;
  void showEmptyFigures() override;
};

// The interaction chart: received messages, interacting people and interactions over a light
// blue gradient, and the row to the platform's message list. Made by the chart container for
// "互动统计"; no bar buttons.
class MZInteractionController : public MZSeriesChartController {
 public:
  static constexpr const char* kStoryboard = "Interaction";
  static constexpr const char* kIdentifier = "interactionView";
  static constexpr const char* kMessageRow = "消息列表";
  static constexpr double kHeaderHeight = 20;

  std::optional<MZInteractionDashboardModel> interactionModel;

  void tryLoadInteractionData(const std::string& interval) { tryLoadData(interval); }
  void recieveChartAction() { seriesChartAction(0); }
  void personsChartAction() { seriesChartAction(1); }
  void interactionChartAction() { seriesChartAction(2); }

  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long) override { return kHeaderHeight; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void viewWillLayoutSubviews() override;
  // One divider of the totals: vertical at the index's third of the width, else along the top.
  void addborderLine(int index, bool vertical);

 protected:
  Look look() const override;
  void addLegendLines(const Look& look, double width) override;
  void tryLoadData(const std::string& interval) override;
  bool fillFromModel() override;
  void showEmptyFigures() override;
};
