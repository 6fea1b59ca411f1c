/*
 * Shows three trade counts as lines with their totals, and three buyer figures in a white strip
 * below the legend. tryLoadData puts the loaded model in orderModel, and fillFromModel copies it
 * into the series and labels, or returns false when the points are too few. The strip's labels are
 * made in buildBelowLegend, which has to run before either method that writes to them. The table
 * rows below lead to the trade list and a web page.
 */
#include "stats/MZOrderChartController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

// The texts stand in series order: placed, paid, shipped. fillFromModel fills series 0, 1 and 2 in
// the same order, so a change here must be made there too.
MZSeriesChartController::Look MZOrderChartController::look() const {
  return {platform::Color::rgb255(155, 170, 252),
          platform::Color::rgb255(118, 134, 248),
          platform::Color::rgb255(190, 199, 255),
          platform::Color::whiteColor().withAlpha(0.8),
          platform::Color::rgb255(205, 212, 254),
          {"下单笔数", "付款笔数", "发货笔数"},
          {"下单笔数%s %d", "付款笔数%s %d", "发货笔数%s %d"},
          {},
          0.5,
          platform::Color::rgb255(182, 191, 254)};
}

// Takes the strip's top edge in headerView and returns its bottom edge, 70 lower: a top of 200
// gives 270. A change of the strip's height must be made in both places.
double MZOrderChartController::buildBelowLegend(double top) {
  const double width = platform::Screen::main().bounds().width();
  orderInfoView = std::make_shared<platform::View>(platform::Rect(0, top, width, 70));
  orderInfoView->setBackgroundColor(platform::Color::whiteColor());
  const char* captions[] = {"付款人数", "转化率", "客单价"};
  // Addresses of the member pointers, so the loop can store each new label in its field; the order
  // matches the captions.
  std::shared_ptr<platform::Label>* figures[] = {&paidUVLabel, &shopConvertLabel, &pctLabel};
  for (int i = 0; i < 3; ++i) {
    auto caption = std::make_shared<platform::Label>(platform::Rect(width / 3 * i, 40, width / 3, 18));
    caption->setText(captions[i]);
    caption->setFont(platform::Font::system(12));
    caption->setTextAlignment(platform::TextAlignment::Center);
    orderInfoView->addSubview(caption);
    *figures[i] = std::make_shared<platform::Label>(platform::Rect(width / 3 * i, 12, width / 3, 24));
    (*figures[i])->setTextAlignment(platform::TextAlignment::Center);
    (*figures[i])->setText("...");
    orderInfoView->addSubview(*figures[i]);
  }
  // The two dividers end on the column edges: at a width of 375 the columns are 125 wide and the
  // lines start at 124.5 and 249.5.
  for (double x : {width / 3 - 0.5, 2 * width / 3 - 0.5}) {
    auto line = std::make_shared<platform::Layer>(platform::Rect(x, 10, 0.5, 50));
    line->setBorderColor(platform::Color::rgb255(217, 217, 217));
    line->setBorderWidth(0.5);
    orderInfoView->layer().addSublayer(line);
  }
  headerView->addSubview(orderInfoView);
  return top + 70;
}

void MZOrderChartController::tryLoadData(const std::string& interval) {
  loadPeriod<MZOrderDashboardModel>(
      interval,
      [](const std::string& i, bool fromServer, PLResultCompletion<MZOrderDashboardModel> done) {
        return MZStatisticService::getOrderDashboardByInterval(i, fromServer, std::move(done));
      },
      [](MZSeriesChartController& screen, std::optional<MZOrderDashboardModel> model) {
        // The setter receives the screen as its base type, so it is cast back to reach orderModel.
        static_cast<MZOrderChartController&>(screen).orderModel = std::move(model);
      });
}

bool MZOrderChartController::fillFromModel() {
  // Checked before anything is written, so a missing or short list leaves the series and labels as
  // they were. Points past kPoints are ignored.
  if (!orderModel || !orderModel->points_list || orderModel->points_list->size() < MZChartScreen::kPoints) return false;
  for (std::size_t i = 0; i < MZChartScreen::kPoints; ++i) {
    const auto& point = (*orderModel->points_list)[i];
    // Values are appended and nothing is cleared here, so timeArray and the series must be empty
    // on entry for dates and values to keep matching by index.
    timeArray.push_back(point.date);
    series[0].values.push_back(point.order);
    series[1].values.push_back(point.bill);
    series[2].values.push_back(point.express);
  }
  series[0].countLabel->setText(orderModel->order_count);
  series[1].countLabel->setText(orderModel->bill_count);
  series[2].countLabel->setText(orderModel->express_count);
  paidUVLabel->setText(orderModel->payed_uv);
  // The rate is text without its sign: "12.5" is shown as "12.5%".
  shopConvertLabel->setText(orderModel->conversion_rate + "%");
  pctLabel->setText(orderModel->pct);
  return true;
}

void MZOrderChartController::showEmptyFigures() {
  for (auto& s : series) s.countLabel->setText("...");
  for (auto* label : {paidUVLabel.get(), shopConvertLabel.get(), pctLabel.get()}) label->setText("...");
}

std::shared_ptr<platform::TableViewCell> MZOrderChartController::cellForRow(platform::TableView&,
                                                                          platform::IndexPath indexPath) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "Cell");
  // Section 0 has no rows, so a section other than 1 can only be section 2, the fans' orders.
  cell->textLabel()->setText(indexPath.section == 1 ? kTradeListRow : kFansOrderRow);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  return cell;
}

void MZOrderChartController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // Done first, so the row loses its highlight even when no screen can be opened.
  table.deselectRow(indexPath, true);
  if (indexPath.row != 0) return;
  if (indexPath.section == 1) {
    auto nav = navController.lock();
    if (!nav) return;
    auto list = platform::ScreenRegistry::shared().instantiate("Order", "orderlist");
    if (!list) {
      platform::logError("order chart: " + list.error().describe());
      return;
    }
    nav->pushViewController(*list, true);
  } else if (indexPath.section == 2) {
    pushH5Controller(MZURLHelper::fansOrderListURL());
  }
}

void MZOrderChartController::pushHelpController() {
  auto nav = navController.lock();
  if (!nav) return;
  if (auto page = MZWebViewController::webViewWithUrl(MZURLHelper::chartHelpURL())) nav->pushViewController(page, true);
}
