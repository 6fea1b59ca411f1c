#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CountingLabel.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "stats/MZDashboardService.h"
#include "ui/MZCategoryController.h"

class MZStatisticBaseController;

// The one screen that shows a statistics chart: opened on a category, named by it in its title,
// it takes that category's chart screen from its storyboard, shows only the screen's table view
// and hands the screen its navigation controller to push on.
class MZStatisticsChartController : public platform::ViewController, public ListCategoryProtocol {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "statistic";
  // The bar buttons' pictures: the chart help, and the traffic chart's page-view pies.
  static constexpr const char* kHelpPicture = "nav_help_btn";
  static constexpr const char* kHelpLabel = "帮助";
  static constexpr const char* kPiesPicture = "piechart";
  static constexpr const char* kPiesLabel = "流量扇形图";
  static constexpr const char* kSalesTips = "学习如何提升销量";

  // The container from the registry with its category set, as the openers make it.
  static std::shared_ptr<platform::ViewController> makeWithCategory(const std::string& category);

  // The chart screen's storyboard and identifier of a category; nothing for an unknown one.
  static std::optional<std::pair<std::string, std::string>> chartScreenFor(const std::string& category);

  // The chooser's categories: four, and "互动统计" when `team_hasrights` is 1.
  static std::vector<std::string> categories();

  std::string currentCategory;
  std::shared_ptr<platform::Button> customTitleButton;
  std::shared_ptr<MZCategoryController> categoryController;
  std::shared_ptr<MZStatisticBaseController> chartController;
  std::shared_ptr<platform::Button> salesTipsButton;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void initNavigationTitle();
  // Shows `currentCategory`'s chart screen, made anew.
  void reloadChart();
  void showCategoryView();
  void didSelectCategory(const std::string& category) override;
  void cancelChoise() override;
  // The sales tips, under "营收统计" only.
  void openHelpPage();

 private:
  void setTitleArrow(const std::string& image);
  // A bordered bar button showing a bundle picture, moved by `insets`.
  static std::shared_ptr<platform::BarButtonItem> pictureButton(const char* picture, const char* label, platform::EdgeInsets insets,
                                                                std::function<void()> action);
};

// One row of the statistics menu: a caption, the counting figure and the coloured side strips.
class MZVStatisticsCell : public platform::TableViewCell {
 public:
  struct Colours {
    platform::Color startColor, endColor;
  };
  MZVStatisticsCell();
  // The five rows' colours, made once.
  static const std::vector<Colours>& getTheColorArray();
  static std::string getLabelByIndex(long row);
  static std::string getNumByIndex(long row, const std::optional<MZDataDashboard>& dashboard);
  void setViewsByIndex(long row, const std::optional<MZDataDashboard>& dashboard);
  // Counts the figure up from 0 (two decimals in row 0, whole numbers elsewhere); a figure of 0
  // does not count and answers false.
  bool startNumberShowing(long row);

  std::shared_ptr<platform::Label> title1LB;
  std::shared_ptr<platform::CountingLabel> num1LB;
  std::shared_ptr<platform::View> leftLB, rightLB;
};

// The entry of the statistics: one coloured row per category with its headline figure from the
// common dashboard, counting up the first time each row shows; a row opens the chart container
// on its category by the segue "showchart".
class MZStatisticsViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "statistics_list";
  static constexpr const char* kTitle = "数据统计";
  static constexpr const char* kChartSegue = "showchart";
  static constexpr double kRowHeight = 80;

  // Whether the row's count-up already ran in this opening.
  struct NumberStyle {
    long displayed_row = 0;
    bool hasShown = false;
  };

  // "营收统计", "订单统计", "流量统计", "客户统计", and "互动统计" when `team_hasrights` is 1.
  static std::vector<std::string> categories();
  static bool hasRights();

  std::shared_ptr<platform::TableView> tableView;
  std::optional<MZDataDashboard> dataDashboard;
  std::vector<std::string> category;
  std::string selectedCategory;
  std::vector<NumberStyle> numberStyleArray;
  std::string selected_date;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void initialize();
  void setYesterday();
  void initData();
  void prepareForSegue(platform::StoryboardSegue& segue, const std::any& sender) override;

  long numberOfRows(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
};

class MZStatisticsScreens {
 public:
  static void registerScreens();
};
