#include "stats/MZStatisticsScreens.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "stats/MZChartKit.h"
#include "stats/MZFansChartController.h"
#include "stats/MZOrderChartController.h"
#include "stats/MZRevenueController.h"

std::shared_ptr<platform::ViewController> MZStatisticsChartController::makeWithCategory(const std::string& category) {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  if (!made) {
    platform::logError("statistics: " + made.error().describe());
    return nullptr;
  }
  if (auto chart = std::dynamic_pointer_cast<MZStatisticsChartController>(*made)) chart->currentCategory = category;
  return *made;
}

std::optional<std::pair<std::string, std::string>> MZStatisticsChartController::chartScreenFor(
    const std::string& category) {
  if (category == "营收统计") return std::pair{std::string(MZRevenueController::kStoryboard), std::string(MZRevenueController::kIdentifier)};
  if (category == "订单统计") return std::pair{std::string("Statistics"), std::string("orderchart")};
  if (category == "流量统计") return std::pair{std::string("Statistics"), std::string("flowchart")};
  if (category == "客户统计") return std::pair{std::string("Statistics"), std::string("fanschart")};
  if (category == "互动统计") return std::pair{std::string("Interaction"), std::string("interactionView")};
  return std::nullopt;
}

void MZStatisticsChartController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(currentCategory);
  showChart();
}

void MZStatisticsChartController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Loaded before it was pushed, the container had no navigation controller to hand over yet.
  if (chartController && !chartController->navController.lock()) chartController->navController = navigationController();
}

void MZStatisticsChartController::showChart() {
  if (chartController) {
    chartController->tableView->removeFromSuperview();
    chartController->removeFromParentViewController();
    chartController.reset();
  }
  const auto where = chartScreenFor(currentCategory);
  if (!where) return;
  auto made = platform::ScreenRegistry::shared().instantiate(where->first, where->second);
  if (!made) {
    platform::logError("statistics chart: " + made.error().describe());
    return;
  }
  chartController = std::dynamic_pointer_cast<MZStatisticBaseController>(*made);
  if (!chartController) return;
  chartController->navController = navigationController();
  addChildViewController(chartController);
  chartController->view();  // loads the screen and its table
  auto table = chartController->tableView;
  table->setFrame(view()->bounds());
  table->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  view()->addSubview(table);
  navigationItem().setRightBarButtonItem(nullptr);
  if (auto order = std::dynamic_pointer_cast<MZOrderChartController>(chartController)) {
    std::weak_ptr<MZOrderChartController> weak = order;
    navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
        kHelpButton, platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
          if (auto screen = weak.lock()) screen->pushHelpController();
        }));
  }
}

std::vector<std::string> MZStatisticsViewController::categories() {
  std::vector<std::string> all = {"营收统计", "订单统计", "流量统计", "客户统计"};
  if (MZKeyChainController::sharedInstance()->team_hasrights.value_or(0) == 1) all.emplace_back("互动统计");
  return all;
}

void MZStatisticsViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  category = categories();
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  auto self = std::static_pointer_cast<MZStatisticsViewController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  tableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> MZStatisticsViewController::cellForRow(platform::TableView&,
                                                                              platform::IndexPath indexPath) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "category");
  cell->textLabel()->setText(category.at(static_cast<std::size_t>(indexPath.row)));
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  return cell;
}

void MZStatisticsViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  selectedCategory = category.at(static_cast<std::size_t>(indexPath.row));
  auto chart = MZStatisticsChartController::makeWithCategory(selectedCategory);
  auto nav = navigationController();
  if (chart && nav) nav->pushViewController(chart, true);
}

void MZStatisticsScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZStatisticsChartController::kStoryboard, MZStatisticsChartController::kIdentifier,
                          [] { return std::make_shared<MZStatisticsChartController>(); });
  registry.registerScreen(MZRevenueController::kStoryboard, MZRevenueController::kIdentifier,
                          [] { return std::make_shared<MZRevenueController>(); });
  registry.registerScreen(MZOrderChartController::kStoryboard, MZOrderChartController::kIdentifier,
                          [] { return std::make_shared<MZOrderChartController>(); });
  registry.registerScreen(MZFansChartController::kStoryboard, MZFansChartController::kIdentifier,
                          [] { return std::make_shared<MZFansChartController>(); });
  registry.registerScreen(MZStatisticsViewController::kStoryboard, MZStatisticsViewController::kIdentifier,
                          [] { return std::make_shared<MZStatisticsViewController>(); });
}
