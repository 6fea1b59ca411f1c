/*
 * Runs the statistics menu and the container screen that shows one chart at a time. The menu loads
 * the headline figures for yesterday's date, draws one coloured row per category and counts its
 * number up, and a tapped row pushes the container with that category. The container shows the
 * category in a title button that opens a chooser, and reloadChart swaps the hosted chart whenever
 * a choice is made. The category's caption is the key throughout: it selects the chart screen, the
 * title and the revenue extras. Screens are created through the registry, so registerScreens has
 * to run before any of them is asked for.
 */
#include "stats/MZStatisticsScreens.h"

#include "account/MZKeyChainController.h"
#include <cmath>
#include <cstdio>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "stats/MZHelperWebController.h"
#include "stats/MZChartKit.h"
#include "stats/MZFanBasicInfoController.h"
#include "stats/MZFansChartController.h"
#include "stats/MZFlowChartController.h"
#include "stats/MZPVFlowController.h"
#include "stats/MZRankControllers.h"
#include "stats/MZOrderChartController.h"
#include "stats/MZRevenueController.h"

// Returns null, after logging, when the registry cannot make the screen. The category is set
// before anyone asks for the view, because viewDidLoad reads it for the title and the first chart.
std::shared_ptr<platform::ViewController> MZStatisticsChartController::makeWithCategory(const std::string& category) {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  if (!made) {
    platform::logError("statistics: " + made.error().describe());
    return nullptr;
  }
  if (auto chart = std::dynamic_pointer_cast<MZStatisticsChartController>(*made)) chart->currentCategory = category;
  return *made;
}

// Translates a caption into the storyboard and identifier pair the registry is asked for. The
// captions have to match those in MZStatisticsViewController::categories() to the character; any
// other text gives no pair, and reloadChart then leaves the container without a chart.
std::optional<std::pair<std::string, std::string>> MZStatisticsChartController::chartScreenFor(
    const std::string& category) {
  if (category == "营收统计") return std::pair{std::string(MZRevenueController::kStoryboard), std::string(MZRevenueController::kIdentifier)};
  if (category == "订单统计") return std::pair{std::string("Statistics"), std::string("orderchart")};
  if (category == "流量统计") return std::pair{std::string(MZFlowChartController::kStoryboard), std::string(MZFlowChartController::kIdentifier)};
  if (category == "客户统计") return std::pair{std::string("Statistics"), std::string("fanschart")};
  if (category == "互动统计") {
    return std::pair{std::string(MZInteractionController::kStoryboard), std::string(MZInteractionController::kIdentifier)};
  }
  return std::nullopt;
}

// Asked afresh each time the chooser opens, so a change in shop rights shows up there without the
// container being rebuilt.
std::vector<std::string> MZStatisticsChartController::categories() { return MZStatisticsViewController::categories(); }

void MZStatisticsChartController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(currentCategory);
  // Comes after currentCategory is known and before reloadChart, since the title button is
  // labelled and measured with that caption.
  initNavigationTitle();
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  reloadChart();
}

void MZStatisticsChartController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Loaded before it was pushed, the container had no navigation controller to hand over yet.
  if (chartController && !chartController->navController.lock()) chartController->navController = navigationController();
}

// The chooser hangs in the outermost parent's view, not in this screen's, so it would stay visible
// over the next screen if it were not taken out here. It goes at once, without the closing
// animation.
void MZStatisticsChartController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  if (categoryController) categoryController->view()->removeFromSuperview();
  categoryController.reset();
  // The button exists only once viewDidLoad has run.
  if (customTitleButton) setTitleArrow("more");
}

// Swaps the button's picture and puts it to the right of the caption by shifting both with insets.
// For a caption 72 wide and a picture 10 wide, the title gets -10 and 10 and the picture 77 and
// -72, which leaves a gap of 5. The width is measured from currentCategory, so that has to be
// updated before this is called, and customTitleButton must exist.
void MZStatisticsChartController::setTitleArrow(const std::string& name) {
  auto picture = platform::ImageCodec::named(name);
  auto image = picture ? *picture : nullptr;
  customTitleButton->setImage(image);
  // A picture that cannot be loaded counts as zero wide, so the caption is not shifted.
  const double imageWidth = image ? image->size().width : 0;
  const double titleWidth = platform::FontMetrics::width(currentCategory, customTitleButton->titleLabel()->font());
  customTitleButton->setTitleEdgeInsets({0, -imageWidth, 0, imageWidth});
  customTitleButton->setImageEdgeInsets({0, titleWidth + 5, 0, -titleWidth});
}

void MZStatisticsChartController::initNavigationTitle() {
  customTitleButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 2, 95, 40));
  customTitleButton->setTitleColor(platform::Color::rgb255(80, 80, 80));
  // The font is set before setTitleArrow, which measures the caption with it.
  customTitleButton->titleLabel()->setFont(platform::Font::boldSystem(18));
  customTitleButton->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  customTitleButton->setTitle(currentCategory);
  setTitleArrow("more");
  // This screen owns the button and the button owns the action, so a strong capture would keep
  // both alive for good.
  std::weak_ptr<ViewController> weak = weak_from_this();
  customTitleButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = std::static_pointer_cast<MZStatisticsChartController>(weak.lock())) self->showCategoryView();
  });
  navigationItem().setTitleView(customTitleButton);
}

// Opens the chooser under the bar with its height growing from zero. The member categoryController
// doubles as the open flag: while it is set, a further tap goes to cancelChoise instead.
void MZStatisticsChartController::showCategoryView() {
  // The title opens the list and, while it is open, closes it.
  if (categoryController) return cancelChoise();
  categoryController = MZCategoryController::init(
      categories(), std::dynamic_pointer_cast<ListCategoryProtocol>(shared_from_this()));
  categoryController->setSelectedCategory(currentCategory);
  // Climbs to the topmost parent, so the list is laid over the whole screen hierarchy and not just
  // inside this container.
  std::shared_ptr<platform::ViewController> outer = shared_from_this();
  while (auto parent = outer->parentViewController()) outer = parent;
  categoryController->layBelowBar(*outer->view());
  auto table = categoryController->categoryTableView();
  auto container = categoryController->containerView();
  const double width = table->frame().width();
  // Both views are flattened before the animation starts, so that it has a zero height to grow
  // from. The target is rounded down to a whole number, 220.5 becoming 220.
  table->setFrame(platform::Rect(0, 0, width, 0));
  container->setFrame(platform::Rect(0, 0, width, 0));
  const double height = std::floor(categoryController->getTableViewHeight());
  platform::View::animate(0.3, [table, container, width, height] {
    table->setFrame(platform::Rect(0, 0, width, height));
    container->setFrame(platform::Rect(0, 0, width, height));
  });
  table->reloadData();
  setTitleArrow("more_back");
}

// Choosing the category already shown leaves the titles alone but still rebuilds the chart.
// currentCategory changes first because cancelChoise measures the arrow's place from it and
// reloadChart picks the screen by it.
void MZStatisticsChartController::didSelectCategory(const std::string& category) {
  if (category != currentCategory) {
    currentCategory = category;
    setTitle(category);
    customTitleButton->setTitle(category);
  }
  cancelChoise();
  reloadChart();
}

// Does nothing when no list is open. The arrow turns back at once, but categoryController stays
// set until the animation ends, so a tap on the title meanwhile closes again and does not open a
// second list.
void MZStatisticsChartController::cancelChoise() {
  if (!categoryController) return;
  // This copy is captured by the completion and keeps the chooser alive until its view has been
  // removed, even if viewWillDisappear clears the member first.
  auto chooser = categoryController;
  auto table = chooser->categoryTableView();
  auto container = chooser->containerView();
  setTitleArrow("more");
  std::weak_ptr<ViewController> weak = weak_from_this();
  platform::View::animate(
      0.3,
      [table, container] {
        // Only the height collapses; position and width stay, so the list folds up towards its top
        // edge.
        for (const auto& v : {std::static_pointer_cast<platform::View>(table), container}) {
          const auto f = v->frame();
          v->setFrame(platform::Rect(f.minX(), f.minY(), f.width(), 0));
        }
      },
      [weak, chooser](bool) {
        chooser->view()->removeFromSuperview();
        auto self = std::static_pointer_cast<MZStatisticsChartController>(weak.lock());
        // The member may have been cleared and filled with a newer chooser while the animation
        // ran. Only the chooser that was being closed is cleared.
        if (self && self->categoryController == chooser) self->categoryController.reset();
      });
}

// Works for the revenue category only, and quietly does nothing when there is no navigation
// controller or the address cannot be built.
void MZStatisticsChartController::openHelpPage() {
  if (currentCategory != "营收统计") return;
  auto nav = navigationController();
  const auto url = MZURLHelper::bbsURLWithBaseURLString(MZURLHelper::mobileWebBase() + "/v2/showcase/feature?alias=pg14code");
  if (!nav || !url) return;
  if (auto page = MZWebViewController::webViewWithUrl(*url)) nav->pushViewController(page, true);
}

// Wraps an action without arguments into the form the bar item calls. The item keeps the action,
// so callers capture their screens weakly.
std::shared_ptr<platform::BarButtonItem> MZStatisticsChartController::pictureButton(const char* picture, const char* label,
                                                                                   platform::EdgeInsets insets,
                                                                                   std::function<void()> action) {
  auto item = MZBarButtonItem::pictureItem(picture, label, platform::BarButtonItem::Style::Bordered,
                                           [action = std::move(action)](platform::BarButtonItem&) { action(); });
  item->setImageInsets(insets);
  return item;
}

// Takes the old chart down completely before looking for the new one. When the category is unknown
// or its screen cannot be made, the container is therefore left empty, with no bar buttons or
// table from the previous chart.
void MZStatisticsChartController::reloadChart() {
  if (chartController) {
    // The table was moved out of the chart's own view into this one, so removing the child
    // controller alone would leave it on display.
    chartController->tableView->removeFromSuperview();
    chartController->removeFromParentViewController();
    chartController.reset();
  }
  // The button is a subview of the old table and left the screen with it; only the reference
  // remains to be dropped.
  salesTipsButton.reset();
  navigationItem().setRightBarButtonItems({});
  const auto where = chartScreenFor(currentCategory);
  if (!where) return;
  auto made = platform::ScreenRegistry::shared().instantiate(where->first, where->second);
  if (!made) {
    platform::logError("statistics chart: " + made.error().describe());
    return;
  }
  // A registered screen that is not a MZStatisticBaseController gives null here, and the container
  // stays empty.
  chartController = std::dynamic_pointer_cast<MZStatisticBaseController>(*made);
  if (!chartController) return;
  // Handed over before the view is loaded, so the chart's own loading code can already use it. It
  // is null when this screen has not been pushed yet; viewWillAppear fills it in then.
  chartController->navController = navigationController();
  addChildViewController(chartController);
  chartController->view();  // loads the screen and its table
  auto table = chartController->tableView;
  // The table starts at the container's full size and follows later size changes through the mask.
  table->setFrame(view()->bounds());
  table->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  view()->addSubview(table);
  // A chart chosen while the container is shown starts below the bar like the first one.
  updateScrollViewInsets();
  // Made while the container is shown (a category chosen again), the table would wait for a
  // layout pass that nothing asks for, and show no rows.
  table->layoutIfNeeded();
  // The bar buttons depend on the type of the screen that was made, not on the caption.
  if (auto order = std::dynamic_pointer_cast<MZOrderChartController>(chartController)) {
    // The bar item can outlast the chart it was made for, so the action holds the chart weakly and
    // does nothing once it is gone.
    std::weak_ptr<MZOrderChartController> weak = order;
    navigationItem().setRightBarButtonItem(pictureButton(kHelpPicture, kHelpLabel, {3, -8, 0, 0}, [weak] {
      if (auto screen = weak.lock()) screen->pushHelpController();
    }));
  }
  // The flow chart gets two items, help and the page-view pies, so it sets the whole list instead
  // of a single item.
  if (auto flow = std::dynamic_pointer_cast<MZFlowChartController>(chartController)) {
    std::weak_ptr<MZFlowChartController> weak = flow;
    navigationItem().setRightBarButtonItems({pictureButton(kHelpPicture, kHelpLabel, {3, 0, 0, 0},
                                                           [weak] {
                                                             if (auto screen = weak.lock()) screen->pushHelpController();
                                                           }),
                                             pictureButton(kPiesPicture, kPiesLabel, {2, 15, 0, -15}, [weak] {
                                               if (auto screen = weak.lock()) screen->pushPVFlowController();
                                             })});
  }
  // The revenue chart gets a tips button 100 wide and 39 high, centred across the screen. On a 320
  // by 568 screen it sits at x 110 and y 460 and ends at 499. It is placed in the table's
  // coordinates, though reckoned from the screen's size.
  if (currentCategory == "营收统计") {
    const auto screen = platform::Screen::main().bounds();
    salesTipsButton = std::make_shared<platform::Button>(
        platform::ButtonType::Custom, platform::Rect((screen.width() - 100) / 2, screen.height() - 64 - 44, 100, 39));
    salesTipsButton->setTitle(kSalesTips);
    salesTipsButton->setTitleColor(platform::Color::rgb255(48, 142, 229));
    salesTipsButton->titleLabel()->setFont(platform::Font::system(12));
    std::weak_ptr<ViewController> weak = weak_from_this();
    salesTipsButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = std::static_pointer_cast<MZStatisticsChartController>(weak.lock())) self->openHelpPage();
    });
    // As a subview of the table it disappears with the chart on the next reload.
    table->addSubview(salesTipsButton);
  }
}

// Rights that are not known count as 0, so the interaction category stays hidden until they are
// known to be 1.
bool MZStatisticsViewController::hasRights() {
  return MZKeyChainController::sharedInstance()->shopRights().value_or(0) == 1;
}

// The order is binding: a row's index also selects its caption, figure and colours in
// MZVStatisticsCell. The optional interaction entry comes last, so leaving it out moves no other
// row.
std::vector<std::string> MZStatisticsViewController::categories() {
  std::vector<std::string> all = {"营收统计", "订单统计", "流量统计", "客户统计"};
  if (hasRights()) all.emplace_back("互动统计");
  return all;
}

// --- the menu's rows

MZVStatisticsCell::MZVStatisticsCell() : TableViewCell(platform::CellStyle::Default, "Cell") {
  // Everything is laid out from the main screen's width at the time the cell is made. On a screen
  // 320 wide the labels run from 25 to 295 and the right strip starts at 310.
  const double width = platform::Screen::main().bounds().width();
  title1LB = std::make_shared<platform::Label>(platform::Rect(25, 14, width - 50, 20));
  title1LB->setFont(platform::Font::system(14));
  num1LB = std::make_shared<platform::CountingLabel>(platform::Rect(25, 38, width - 50, 30));
  num1LB->setFont(platform::Font::system(26));
  leftLB = std::make_shared<platform::View>(platform::Rect(0, 0, 10, MZStatisticsViewController::kRowHeight));
  rightLB = std::make_shared<platform::View>(platform::Rect(width - 10, 0, 10, MZStatisticsViewController::kRowHeight));
  // The strips' gradient is taller than the row: each strip ends with its row.
  leftLB->setClipsToBounds(true);
  rightLB->setClipsToBounds(true);
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{title1LB, num1LB, leftLB, rightLB}) contentView()->addSubview(v);
  setSelectionStyle(platform::CellSelectionStyle::None);
}

// One pair per menu row, in row order: the first colour starts the strip's gradient, the second
// ends it and also colours the texts. The list is built once and handed out by reference.
const std::vector<MZVStatisticsCell::Colours>& MZVStatisticsCell::getTheColorArray() {
  using platform::Color;
  static const std::vector<Colours> colours = {
      {Color::rgb255(255, 104, 100), Color::rgb255(255, 64, 60)}, {Color::rgb255(155, 170, 252), Color::rgb255(118, 133, 248)},
      {Color::rgb255(68, 209, 210), Color::rgb255(53, 174, 219)}, {Color::rgb255(254, 135, 104), Color::rgb255(246, 72, 41)},
      {Color::rgb255(5, 204, 249), Color::rgb255(4, 173, 237)}};
  return colours;
}

// The captions follow the order of categories(). A row outside 0 to 4 gets an empty text.
std::string MZVStatisticsCell::getLabelByIndex(long row) {
  static const char* captions[] = {"七日营收 (元)", "昨日下单 (笔)", "今日访客 (人)", "昨日新增客户 (人)", "互动 (次)"};
  return row >= 0 && row < 5 ? captions[row] : "";
}

// Row 0 passes the income on as the text the dashboard holds; the other rows turn whole numbers
// into text. Without a dashboard, or for a row above 4, the figure is "0".
std::string MZVStatisticsCell::getNumByIndex(long row, const std::optional<MZDataDashboard>& dashboard) {
  if (row == 0) return dashboard ? dashboard->seven_income : "0";
  if (!dashboard) return "0";
  switch (row) {
    case 1: return std::to_string(dashboard->yesterday_order);
    case 2: return std::to_string(dashboard->today_uv);
    case 3: return std::to_string(dashboard->yesterday_add_guest);
    case 4: return std::to_string(dashboard->yesterday_pv);
    default: return "0";
  }
}

// Fills a new cell for its row. Even rows are white with the strip on the left, odd rows light
// grey with the strip on the right; row 3, for example, takes the fourth colour pair, the grey
// background and the right strip. Each call adds another gradient layer, so it is meant to run
// once per cell.
void MZVStatisticsCell::setViewsByIndex(long row, const std::optional<MZDataDashboard>& dashboard) {
  // The remainder keeps the index inside the list: a sixth row would start again with the first
  // pair.
  const auto& colours = getTheColorArray()[static_cast<std::size_t>(row) % getTheColorArray().size()];
  setBackgroundColor(row % 2 == 0 ? platform::Color::whiteColor() : platform::Color::rgb255(249, 249, 249));
  auto strip = row % 2 == 0 ? leftLB : rightLB;
  leftLB->setHidden(row % 2 != 0);
  rightLB->setHidden(row % 2 == 0);
  // The gradient runs from the middle of the top edge to the middle of the bottom edge, so the
  // colour changes downwards only.
  strip->layer().insertSublayer(std::make_shared<MZGradientLayer>(platform::Rect(0, 0, 10, 120), colours.startColor,
                                                                   colours.endColor, platform::Point{0.5, 0},
                                                                   platform::Point{0.5, 1}),
                                0);
  title1LB->setTextColor(colours.endColor);
  num1LB->setTextColor(colours.endColor);
  title1LB->setText(getLabelByIndex(row));
  num1LB->setText(getNumByIndex(row, dashboard));
}

// Reads the figure back from the label, so setViewsByIndex has to come first. Returns whether a
// count-up was started; a figure of 0 starts none and returns false, which lets the caller try
// again at a later display.
bool MZVStatisticsCell::startNumberShowing(long row) {
  const double value = MZChartScreen::chartValue(num1LB->text());
  if (value == 0) return false;
  if (row == 0) {
    // Income keeps two decimals all through the count, so 1234.5 ends as "1234.50". The format is
    // set before counting begins, so the first value shown already uses it.
    num1LB->setFormat([](double v) {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f", v);
      return std::string(text);
    });
    num1LB->countFrom(0, value, 1);
  } else {
    // Values between the steps are cut to whole numbers: 41.7 shows as "41".
    num1LB->setFormat([](double v) { return std::to_string(static_cast<long long>(v)); });
    num1LB->countFrom(0, std::trunc(value), 1);
  }
  return true;
}

// --- the menu

void MZStatisticsViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The order matters: initialize makes the table that the reply reloads, and setYesterday fills
  // the date that initData sends.
  initialize();
  setYesterday();
  initData();
}

void MZStatisticsViewController::initialize() {
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // Taken once for the life of the menu. Row count, count-up entries and the tapped category all
  // rely on this one list, so they cannot disagree if the rights change later.
  category = categories();
  // One count-up entry per shown row, so every row that shows counts up once.
  numberStyleArray.clear();
  for (long row = 0; row < static_cast<long>(category.size()); ++row) numberStyleArray.push_back({row, false});
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setTableFooterView(std::make_shared<platform::View>());
  auto self = std::static_pointer_cast<MZStatisticsViewController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  // The segue is stored in this screen, so its factory must not hold the screen strongly.
  std::weak_ptr<MZStatisticsViewController> weak = self;
  // The factory only makes the container; prepareForSegue gives it the category. When the registry
  // fails, it returns null.
  addSegue(kChartSegue, platform::SegueKind::Push, [weak]() -> std::shared_ptr<platform::ViewController> {
    auto made = platform::ScreenRegistry::shared().instantiate(MZStatisticsChartController::kStoryboard,
                                                              MZStatisticsChartController::kIdentifier);
    return made ? *made : nullptr;
  });
}

// Takes 24 hours off the run loop's clock and formats the day, so 09:00 on 1 March 2023 gives
// "20230228". If the formatter cannot be made, selected_date keeps its former value.
void MZStatisticsViewController::setYesterday() {
  auto format = platform::DateFormatter::make("yyyyMMdd");
  if (format) selected_date = (*format)->format(platform::RunLoop::main().now() - std::chrono::hours(24));
}

void MZStatisticsViewController::initData() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  // The loading view is shown only while there are no figures yet; with figures on display they
  // stay visible during a reload.
  if (!dataDashboard) MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZStatisticsViewController> weak = std::static_pointer_cast<MZStatisticsViewController>(shared_from_this());
  MZDashboardService::httpGetDataDashboardForDate(
      selected_date, {[weak](platform::Result<MZDataDashboard> dashboard) {
                        // The indicator belongs to the whole application, so it is switched off
                        // before the check whether this screen still exists.
                        platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                        auto self = weak.lock();
                        if (!self) return;
                        // Runs for success and failure alike, so a failed request does not leave
                        // the loading view up.
                        MZViewControllerLoader::dismissInView(self->view());
                        // The service has told the failure already.
                        if (!dashboard) return;
                        // Stored before the reload, because numberOfRows and cellForRow both read
                        // it.
                        self->dataDashboard = std::move(*dashboard);
                        self->tableView->reloadData();
                      },
                      "statistics dashboard"});
}

// Clears the loading view and the indicator without cancelling the request. If the reply comes
// later and the screen is still alive, it still fills the table.
void MZStatisticsViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  MZViewControllerLoader::dismissInView(view());
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
}

// There are no rows until figures have arrived, so a row's first display already has its real
// number to count up to.
long MZStatisticsViewController::numberOfRows(platform::TableView&, long) {
  return dataDashboard ? static_cast<long>(category.size()) : 0;
}

// A new cell is made for each request instead of reusing one, which setViewsByIndex relies on when
// it adds its gradient layer.
std::shared_ptr<platform::TableViewCell> MZStatisticsViewController::cellForRow(platform::TableView&,
                                                                              platform::IndexPath indexPath) {
  auto cell = std::make_shared<MZVStatisticsCell>();
  cell->setViewsByIndex(indexPath.row, dataDashboard);
  return cell;
}

// Starts the count-up when a row comes on display, using the entry with the same row number. Once
// a count has started, scrolling the row away and back shows the plain figure.
void MZStatisticsViewController::willDisplayCell(platform::TableView&, platform::TableViewCell& cell,
                                                 platform::IndexPath indexPath) {
  auto* row = dynamic_cast<MZVStatisticsCell*>(&cell);
  if (!row) return;
  for (auto& style : numberStyleArray) {
    // Stores the result and not simply true, so a row whose figure was 0 stays open and can still
    // count up after a reload brings a real figure.
    if (style.displayed_row == indexPath.row && !style.hasShown) style.hasShown = row->startNumberShowing(indexPath.row);
  }
}

void MZStatisticsViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Set before the segue is performed, because prepareForSegue reads it. The checked access throws
  // for a row outside the list instead of reading past its end.
  selectedCategory = category.at(static_cast<std::size_t>(indexPath.row));
  if (auto done = performSegue(kChartSegue); !done) platform::logError("statistics menu: " + done.error().describe());
}

// Passes the tapped category on while the container's view is still unloaded; its viewDidLoad
// depends on having it.
void MZStatisticsViewController::prepareForSegue(platform::StoryboardSegue& segue, const std::any&) {
  if (segue.identifier() != kChartSegue) return;
  if (auto chart = std::dynamic_pointer_cast<MZStatisticsChartController>(segue.destinationViewController())) {
    chart->currentCategory = selectedCategory;
  }
}

// Gives the registry a factory for each screen, so each lookup makes a new object and two charts
// share no state through it. The pair registered here is the one a lookup has to name, which ties
// this list to chartScreenFor and to the menu's segue.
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
  registry.registerScreen(MZFanBasicInfoController::kStoryboard, MZFanBasicInfoController::kIdentifier,
                          [] { return std::make_shared<MZFanBasicInfoController>(); });
  registry.registerScreen(MZStatisticsViewController::kStoryboard, MZStatisticsViewController::kIdentifier,
                          [] { return std::make_shared<MZStatisticsViewController>(); });
  registry.registerScreen(MZFlowChartController::kStoryboard, MZFlowChartController::kIdentifier,
                          [] { return std::make_shared<MZFlowChartController>(); });
  registry.registerScreen(MZInteractionController::kStoryboard, MZInteractionController::kIdentifier,
                          [] { return std::make_shared<MZInteractionController>(); });
  // The helper pages register themselves, as do the rank screens at the end; calling them here
  // lets one call set up the whole statistics area.
  MZHelperWebController::registerScreens();
  registry.registerScreen(MZPVFlowController::kStoryboard, MZPVFlowController::kIdentifier,
                          [] { return std::make_shared<MZPVFlowController>(); });
  MZRankScreens::registerScreens();
}
