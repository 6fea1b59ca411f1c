/*
 * Supplies the look, data and table rows of two chart screens, traffic with two series and
 * interaction with three, on top of the shared series base class. For a period, tryLoadData passes
 * loadPeriod a fetch function and a store function, and fillFromModel turns the stored model into
 * dates, values and count texts. The series index ties the look's titles and formats to the values
 * pushed, so their order must stay the same. Both tables share one cell builder and one inset
 * helper. Row taps lead to further screens through the navigation controller.
 */
#include "stats/MZFlowChartController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using platform::Color;

// Cells are recycled, so the label is looked up by its tag and created only when the cast finds
// none; otherwise each reuse would stack another label. The text is set on each call because a
// recycled cell still carries its former row's.
std::shared_ptr<platform::TableViewCell> infoCell(platform::TableView& table, const std::string& text) {
  auto cell = table.dequeueReusableCell("InfoCell");
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "InfoCell");
  auto label = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1));
  if (!label) {
    label = std::make_shared<platform::Label>(platform::Rect(15, 0, 280, 45));
    label->setTag(1);
    label->setFont(platform::Font::system(15));
    cell->contentView()->addSubview(label);
  }
  label->setText(text);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cell->setSeparatorInset({0, 15, 0, 0});
  cell->setLayoutMargins({0, 15, 0, 0});
  return cell;
}

// The left inset of 15 equals the label's x in infoCell, so separators start where the text does.
void insetTable(platform::TableView& table) {
  table.setSeparatorInset({0, 15, 0, 0});
  table.setLayoutMargins({0, 15, 0, 0});
}

}  // namespace

// --- traffic

MZSeriesChartController::Look MZFlowChartController::look() const {
  // Two titles, two formats and two closing colours, one for each series: index 0 is UV and index
  // 1 is PV, as in fillFromModel.
  return {Color::rgb255(68, 209, 210),
          Color::rgb255(53, 174, 219),
          Color::rgb255(129, 250, 255),
          Color::whiteColor(),
          Color::rgb255(129, 250, 255),
          {"访客数(UV)", "浏览量(PV)"},
          {"浏览UV%s %d", "浏览PV%s %d"},
          {Color::rgb255(0, 132, 255), Color::rgb255(254, 85, 81)}};
}

void MZFlowChartController::tryLoadData(const std::string& interval) {
  loadPeriod<MZFlowDashboardModel>(
      interval,
      [](const std::string& i, bool fromServer, PLResultCompletion<MZFlowDashboardModel> done) {
        return MZStatisticService::getFlowDashboardByInterval(i, fromServer, std::move(done));
      },
      [](MZSeriesChartController& screen, std::optional<MZFlowDashboardModel> model) {
        // The cast is unchecked: it holds because the request is started by this class on itself.
        // An empty model replaces the former one, so old figures are not drawn for a new period.
        static_cast<MZFlowChartController&>(screen).flowModel = std::move(model);
      });
}

bool MZFlowChartController::fillFromModel() {
  // The tests run from left to right, so the list is not touched unless model and list exist.
  // Returning before any push means the chart never gets a partly filled series.
  if (!flowModel || !flowModel->points_list || flowModel->points_list->size() < MZChartScreen::kPoints) return false;
  for (std::size_t i = 0; i < MZChartScreen::kPoints; ++i) {
    const auto& point = (*flowModel->points_list)[i];
    timeArray.push_back(point.date);
    series[0].values.push_back(point.total_uv);
    series[1].values.push_back(point.total_pv);
  }
  series[0].countLabel->setText(flowModel->total_uv);
  series[1].countLabel->setText(flowModel->total_pv);
  return true;
}

void MZFlowChartController::showEmptyFigures() {
  for (auto& s : series) s.countLabel->setText("...");
}

std::shared_ptr<platform::TableViewCell> MZFlowChartController::cellForRow(platform::TableView& table,
                                                                         platform::IndexPath indexPath) {
  // The unsigned cast turns a negative row into a huge number, so one comparison covers both ends.
  // A row past the texts gets an empty label.
  const auto row = static_cast<std::size_t>(indexPath.row);
  return infoCell(table, row < std::size(kRowTexts) ? kRowTexts[row] : "");
}

void MZFlowChartController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row);
  auto nav = navController.lock();
  // The same row number indexes kRowTexts and kRowScreens, so both lists must keep the same order
  // or a row would open another row's screen.
  if (!nav || row >= std::size(kRowScreens)) return;
  auto screen = platform::ScreenRegistry::shared().instantiate(kRankStoryboard, kRowScreens[row]);
  // An identifier that can't be instantiated is logged, and the user stays on the chart.
  if (!screen) {
    platform::logError("traffic chart: " + screen.error().describe());
    return;
  }
  nav->pushViewController(*screen, true);
}

void MZFlowChartController::viewDidLayoutSubviews() {
  // The base class lays out first, then the insets are set again after each layout pass.
  MZSeriesChartController::viewDidLayoutSubviews();
  insetTable(*tableView);
}

void MZFlowChartController::pushHelpController() {
  auto nav = navController.lock();
  if (!nav) return;
  // Nothing is pushed when no page could be made for the address.
  if (auto page = MZWebViewController::webViewWithUrl(MZURLHelper::chartHelpURL())) nav->pushViewController(page, true);
}

void MZFlowChartController::pushPVFlowController() {
  auto nav = navController.lock();
  if (!nav) return;
  auto pies = platform::ScreenRegistry::shared().instantiate("Statistics", "pvflow");
  if (!pies) {
    platform::logError("traffic chart: " + pies.error().describe());
    return;
  }
  nav->pushViewController(*pies, true);
}

// --- interaction

MZSeriesChartController::Look MZInteractionController::look() const {
  return {Color::rgb255(5, 204, 249),
          Color::rgb255(4, 178, 239),
          Color::whiteColor(),
          Color::whiteColor(),
          Color::rgb255(125, 230, 255),
          {"接收消息", "互动人数", "互动次数"},
          {"接收消息%s %d", "互动人数%s %d", "互动次数%s %d"},
          {Color::rgb255(0, 132, 255), Color::rgb255(25, 212, 144), Color::rgb255(254, 85, 81)},
          0.3};
}

// Replaces the base class's lines with two vertical dividers between the three entries and one
// horizontal line along the top. The arguments are unused because addborderLine reads the look
// itself.
void MZInteractionController::addLegendLines(const Look&, double) {
  addborderLine(1, true);
  addborderLine(2, true);
  addborderLine(0, false);
}

void MZInteractionController::addborderLine(int index, bool vertical) {
  const Look colours = look();
  const double width = platform::Screen::main().bounds().width();
  // A vertical line stands at index thirds of the width: at 375, index 1 gives 125 and index 2
  // gives 250. The horizontal line ignores the index and starts at the left edge.
  const auto frame = vertical ? platform::Rect(index * width / 3, 10, 0.5, 50) : platform::Rect(0, 0, width, 0.3);
  generalInfoView->layer().addSublayer(dividerLine(frame, colours.legendLine, colours.legendLineWidth));
}

void MZInteractionController::tryLoadData(const std::string& interval) {
  loadPeriod<MZInteractionDashboardModel>(
      interval,
      [](const std::string& i, bool fromServer, PLResultCompletion<MZInteractionDashboardModel> done) {
        return MZStatisticService::getInteractionDashboardByInterval(i, fromServer, std::move(done));
      },
      [](MZSeriesChartController& screen, std::optional<MZInteractionDashboardModel> model) {
        static_cast<MZInteractionController&>(screen).interactionModel = std::move(model);
      });
}

bool MZInteractionController::fillFromModel() {
  const auto& model = interactionModel;
  // The model must hold at least kPoints points, and only the first kPoints are drawn.
  if (!model || !model->points_list || model->points_list->size() < MZChartScreen::kPoints) return false;
  for (std::size_t i = 0; i < MZChartScreen::kPoints; ++i) {
    const auto& point = (*model->points_list)[i];
    timeArray.push_back(point.date);
    // Index 0 counts messages received, 1 the people and 2 the interactions, matching the titles
    // in look().
    series[0].values.push_back(point.receive_pv);
    series[1].values.push_back(point.interact_uv);
    series[2].values.push_back(point.interact_pv);
  }
  series[0].countLabel->setText(model->receive_pv);
  series[1].countLabel->setText(model->interact_uv);
  series[2].countLabel->setText(model->interact_pv);
  return true;
}

void MZInteractionController::showEmptyFigures() {
  for (auto& s : series) s.countLabel->setText("...");
}

std::shared_ptr<platform::TableViewCell> MZInteractionController::cellForRow(platform::TableView& table,
                                                                           platform::IndexPath) {
  return infoCell(table, kMessageRow);
}

void MZInteractionController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Other rows are only deselected, although infoCell gives each of them the same text.
  if (indexPath.section == 0 && indexPath.row == 0) pushH5Controller(MZURLHelper::messageListURL());
}

void MZInteractionController::viewWillLayoutSubviews() {
  // Here the insets are set before the layout pass, while the traffic screen sets them after it.
  MZSeriesChartController::viewWillLayoutSubviews();
  insetTable(*tableView);
}
