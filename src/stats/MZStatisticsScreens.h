#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class MZStatisticBaseController;

// The one screen that shows a statistics chart: opened on a category, named by it in its title,
// it takes that category's chart screen from its storyboard, shows only the screen's table view
// and hands the screen its navigation controller to push on.
class MZStatisticsChartController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "statistic";
  static constexpr const char* kHelpButton = "帮助";

  // The container from the registry with its category set, as the openers make it.
  static std::shared_ptr<platform::ViewController> makeWithCategory(const std::string& category);

  // The chart screen's storyboard and identifier of a category; nothing for an unknown one.
  static std::optional<std::pair<std::string, std::string>> chartScreenFor(const std::string& category);

  std::string currentCategory;
  std::shared_ptr<MZStatisticBaseController> chartController;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  void showChart();
};

// The entry of the statistics, in least form: one row per category, the interaction category only
// for shops with the extra rights; a row opens the chart container on its category.
class MZStatisticsViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "statistics_list";
  static constexpr const char* kTitle = "数据统计";

  // "营收统计", "订单统计", "流量统计", "客户统计", and "互动统计" when `team_hasrights` is 1.
  static std::vector<std::string> categories();

  std::shared_ptr<platform::TableView> tableView;
  std::vector<std::string> category;
  std::string selectedCategory;

  void viewDidLoad() override;
  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(category.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
};

class MZStatisticsScreens {
 public:
  static void registerScreens();
};
