/*
 * Shows a shop's revenue as a line chart with three period buttons and three figures, above a
 * table row that opens the revenue hub. The selected button is the state everything follows: its
 * tag gives the interval to load, and an answer is shown only if that interval is still chosen. An
 * accepted answer, or a failed server call, goes through reloadChart, which refills the value and
 * date arrays that the chart, the touch handling and the tip read by index. The views must
 * therefore exist before the first load.
 */
#include "stats/MZRevenueController.h"

#include "finance/MZMoney.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "stats/MZStatisticService.h"

namespace {

// These two heights add up to the 111 that initialize subtracts from the header height. Changing
// one means changing that number too.
constexpr double kFigureRowHeight = 75;
constexpr double kPeriodRowHeight = 36;
const platform::Color kDimmedTitle = platform::Color::rgb255(255, 180, 180);

std::shared_ptr<platform::Label> figureLabel(platform::Rect frame, double size) {
  auto label = std::make_shared<platform::Label>(frame);
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setTextColor(platform::Color::whiteColor());
  label->setFont(platform::Font::system(size));
  return label;
}

}  // namespace

void MZRevenueController::viewDidLoad() {
  MZStatisticBaseController::viewDidLoad();
  dataArray.clear();
  dateArray.clear();
  // The order matters: initChart places the chart in the view that initialize makes, and the load
  // ends in reloadChart, which writes to the labels and the chart without testing for null.
  initialize();
  initChart();
  tryLoadProfitData("week");
}

void MZRevenueController::initialize() {
  const double width = platform::Screen::main().bounds().width();
  const double height = MZChartScreen::headerHeight();
  // The header as laid out for this screen: the chart, the period buttons, the row of figures.
  topView = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
  // The chart takes what the two rows below leave. With a header 300 high it covers 0 to 189, the
  // buttons 189 to 225 and the figures 225 to 300.
  showChartView = std::make_shared<platform::View>(platform::Rect(0, 0, width, height - 111));
  topView->addSubview(showChartView);
  const double third = width / 3;
  const char* titles[] = {"7天", "30天", "90天"};
  // Addresses of the members, so the loop can store each button it makes in its own field.
  std::shared_ptr<platform::Button>* buttons[] = {&sevenBtn, &thirtyBtn, &ninetyBtn};
  // The callbacks hold the screen weakly because the screen owns the buttons and the recognizer
  // that keep them; a strong pointer would form a cycle and the screen would never be freed.
  std::weak_ptr<ViewController> weak = weak_from_this();
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<platform::Button>(
        platform::ButtonType::Custom, platform::Rect(third * i, height - 111, third, kPeriodRowHeight));
    // The tag is what selectedInterval and daysChangeAction switch on: 0 for 7 days, 1 for 30, 2
    // for 90.
    button->setTag(i);
    button->setTitle(titles[i]);
    // The chosen period is the selected button, drawn white among the dimmed others.
    button->setTitleColor(kDimmedTitle);
    button->setTitleColor(platform::Color::whiteColor(), platform::kStateSelected);
    // The first button starts selected, in step with selectedBtn below and with the "week" load in
    // viewDidLoad.
    button->setSelected(i == 0);
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      auto self = std::static_pointer_cast<MZRevenueController>(weak.lock());
      if (self) self->daysChangeAction(static_cast<platform::Button&>(sender));
    });
    topView->addSubview(button);
    *buttons[i] = button;
  }
  dataView = std::make_shared<platform::View>(platform::Rect(0, height - kFigureRowHeight, width, kFigureRowHeight));
  topView->addSubview(dataView);
  const char* captions[] = {"7天收入", "最高单日", "日均收入"};
  // Same order as the captions above, since both are taken by the same index: income, highest day,
  // daily average.
  std::shared_ptr<platform::Label>* figures[] = {&incomelb, &highestPerDaylb, &averagelb};
  for (int i = 0; i < 3; ++i) {
    auto caption = figureLabel(platform::Rect(third * i, 12, third, 18), 12);
    caption->setText(captions[i]);
    dataView->addSubview(caption);
    // Only the first caption is kept, because its text changes with the period; the other two stay
    // as they are.
    if (i == 0) incomeDayslb = caption;
    *figures[i] = figureLabel(platform::Rect(third * i, 34, third, 28), 20);
    dataView->addSubview(*figures[i]);
  }

  selectedBtn = sevenBtn;
  topView->setBackgroundColor(std::nullopt);
  // Inserted at index 0 so the gradient lies beneath the chart, buttons and figures already added;
  // the header's own background is cleared first.
  topView->layer().insertSublayer(
      std::make_shared<MZGradientLayer>(platform::Rect(0, 0, width, height), platform::Color::rgb255(255, 64, 60),
                                        platform::Color::rgb255(255, 104, 100), platform::Point{0.5, 1},
                                        platform::Point{0.5, 0}),
      0);
  // Upright lines at one and two thirds of the width, so at 125 and 250 on a screen 375 wide, and
  // one line along the top of the figures. The index has no effect on the horizontal line.
  addborderLine(1, true);
  addborderLine(2, true);
  addborderLine(0, false);
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  tableView->setTableHeaderView(topView);

  dismissTap = std::make_shared<platform::TapGestureRecognizer>();
  // The tap only closes the tip, so touches must still reach the buttons and the table row beneath
  // it.
  dismissTap->setCancelsTouchesInView(false);
  dismissTap->setDelegate(std::dynamic_pointer_cast<platform::GestureRecognizerDelegate>(shared_from_this()));
  dismissTap->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<MZRevenueController>(weak.lock())) self->dismiss();
  });
  view()->addGestureRecognizer(dismissTap);
}

// Draws on dataView, so it may be called only once that view has been made.
void MZRevenueController::addborderLine(int index, bool vertical) {
  const double width = platform::Screen::main().bounds().width();
  auto line = std::make_shared<platform::Layer>(vertical ? platform::Rect(index * width / 3, 10, 0.5, 50)
                                                         : platform::Rect(0, 0, width, 0.3));
  line->setBorderColor(platform::Color::rgb255(255, 150, 150));
  line->setBorderWidth(0.3);
  dataView->layer().addSublayer(line);
}

void MZRevenueController::initChart() {
  const auto host = showChartView->bounds();
  lineChart = std::make_shared<platform::LineChartView>(platform::Rect(0, 0, host.width(), host.height()));
  lineChart->setBackgroundColor(std::nullopt);
  lineChart->setShowsCoordinateAxis(false);
  lineChart->setShowsLabels(true);
  lineChart->setChartMargin(20);
  lineChart->setSeparatorColor(platform::Color::rgb255(255, 180, 180));
  lineChart->setAxisColor(platform::Color::whiteColor());
  lineChart->setLabelColor(platform::Color::whiteColor());
  lineChart->setDelegate(std::dynamic_pointer_cast<platform::LineChartDelegate>(shared_from_this()));
  showChartView->addSubview(lineChart);

  chartData = std::make_shared<platform::LineChartSeries>();
  chartData->color = platform::Color::whiteColor();
  chartData->pointColor = platform::Color::rgb255(254, 85, 81);
  chartData->alpha = 1;
  chartData->lineWidth = 1;
  chartData->pointSize = 5;
  chartData->circlePoints = true;
  chartData->itemCount = 0;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The series holds no values of its own: it reads dataArray when asked, so itemCount must be
  // kept equal to the array's size. An index past the end, or a screen already gone, gives 0. The
  // weak pointer avoids a cycle, as the screen owns the series.
  chartData->valueAt = [weak](std::size_t i) {
    auto self = std::static_pointer_cast<MZRevenueController>(weak.lock());
    return self && i < self->dataArray.size() ? MZChartScreen::chartValue(self->dataArray[i]) : 0.0;
  };
}

// These names must match the ones daysChangeAction passes to tryLoadProfitData. If they differed,
// the check there would drop every answer for that period. With no button chosen the interval is
// "week".
std::string MZRevenueController::selectedInterval() const {
  switch (selectedBtn ? selectedBtn->tag() : 0) {
    case 1: return "month";
    case 2: return "quarter";
    default: return "week";
  }
}

void MZRevenueController::tryLoadProfitData(const std::string& interval) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The screen whose chosen period is still `interval`, else none.
  auto current = [weak, interval]() -> std::shared_ptr<MZRevenueController> {
    auto self = std::static_pointer_cast<MZRevenueController>(weak.lock());
    return self && self->selectedInterval() == interval ? self : nullptr;
  };
  MZStatisticService::getFundDetailByInterval(
      interval, false,
      {[current, interval](platform::Result<MZFundDetailModel> stored) {
         auto self = current();
         if (!self) return;
         // A stored answer ends the load without asking the server. Any error at this stage,
         // whatever its cause, leads to the server call and shows no message.
         if (stored) {
           self->fundDetailModel = std::move(*stored);
           self->reloadChart();
           return;
         }
         MZStatisticService::getFundDetailByInterval(
             interval, true,
             {[current](platform::Result<MZFundDetailModel> fresh) {
                auto self = current();
                if (!self) return;  // another period was chosen meanwhile
                if (!fresh) MZErrorToast::show(fresh.error(), "获取数据失败");
                // A failure clears the model as well, so reloadChart replaces the previous
                // period's figures with "..." instead of leaving them under the new caption.
                self->fundDetailModel = fresh ? std::optional(std::move(*fresh)) : std::nullopt;
                self->reloadChart();
              },
              "revenue chart"});
       },
       "revenue chart stored"});
}

void MZRevenueController::reloadChart() {
  dataArray.clear();
  dateArray.clear();
  std::vector<std::string> labels;
  // The answer is used whole or not at all: with fewer than kPoints points even the three totals
  // are withheld. Points beyond kPoints are ignored.
  const bool usable = fundDetailModel && fundDetailModel->points_list &&
                      fundDetailModel->points_list->size() >= MZChartScreen::kPoints;
  if (usable) {
    for (std::size_t i = 0; i < MZChartScreen::kPoints; ++i) {
      const auto& point = (*fundDetailModel->points_list)[i];
      // Value, date and label are added together, so one index means the same point in all three.
      dataArray.push_back(point.pay);
      dateArray.push_back(point.date);
      labels.push_back(MZChartScreen::xLabelDate(point.date));
    }
    averagelb->setAttributedText(swithToAttributeStr(fundDetailModel->avg_pay));
    highestPerDaylb->setAttributedText(swithToAttributeStr(fundDetailModel->max_pay));
    incomelb->setAttributedText(swithToAttributeStr(fundDetailModel->pay_amount));
  } else {
    for (auto* label : {averagelb.get(), highestPerDaylb.get(), incomelb.get()}) label->setText("...");
  }
  // Set before the hand-over, so the chart asks for as many values as dataArray now holds. In the
  // unusable case that is 0.
  chartData->itemCount = dataArray.size();
  lineChart->setXLabels(labels);
  MZChartScreen::handOver(*lineChart, {chartData}, usable);
}

void MZRevenueController::daysChangeAction(platform::Button& sender) {
  // The selection moves before the load starts, because tryLoadProfitData compares its interval
  // with the selected button. Tapping the period already chosen ends with it selected again and
  // loads it once more.
  if (selectedBtn) selectedBtn->setSelected(false);
  selectedBtn = std::static_pointer_cast<platform::Button>(sender.shared_from_this());
  selectedBtn->setSelected(true);
  switch (sender.tag()) {
    case 0:
      incomeDayslb->setText("7天收入");
      tryLoadProfitData("week");
      break;
    case 1:
      incomeDayslb->setText("30天收入");
      tryLoadProfitData("month");
      break;
    case 2:
      incomeDayslb->setText("90天收入");
      tryLoadProfitData("quarter");
      break;
    default: break;
  }
}

platform::AttributedText MZRevenueController::swithToAttributeStr(const std::string& amount) {
  return MZMoney::signedAmount(amount);
}

std::string MZRevenueController::getDateWithIndex(std::size_t index) const {
  return MZChartScreen::dateForIndex(dateArray, index, selectedBtn == sevenBtn);
}

void MZRevenueController::lineChartTouchedPoint(platform::Point touch, std::size_t pointIndex, double x) {
  // Guards the unchecked dataArray[index] in showToolTip. After an unusable answer the array is
  // empty, so touches open no tip.
  if (pointIndex < dataArray.size()) showToolTip(touch, pointIndex, x);
}

void MZRevenueController::showToolTip(platform::Point, std::size_t index, double x) {
  // At most one tip is on screen: the previous one is removed before its pointer is replaced.
  if (tipView) tipView->removeFromSuperview();
  const bool week = selectedBtn == sevenBtn;
  const std::string mark = MZChartScreen::dayAverageMark(index, dataArray.size(), week);
  const auto centred = platform::TextAlignment::Center;
  tipView = MZChartTipView::initWithItems({{getDateWithIndex(index), platform::Font::system(12), centred},
                                           {"营收" + mark, platform::Font::system(12), centred},
                                           {"￥ " + dataArray[index], platform::Font::system(14), centred}});
  // The tip follows the point's x at a fixed height; the view's width is passed along for placing
  // it, and the touch position is not used.
  tipView->placeAt(x, kTipTop, view()->bounds().width());
  view()->addSubview(tipView);
}

void MZRevenueController::dismiss() {
  // Also runs on taps made before any tip was opened, hence the test.
  if (tipView) tipView->removeFromSuperview();
  // An empty frame shrinks the chart's touch marker to nothing.
  lineChart->touchIndicator()->setFrame(platform::Rect());
}

bool MZRevenueController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                              platform::View& touched) {
  // Touches on the chart are refused, so the tap that opens a tip does not close it again.
  // Elsewhere the dismiss tap is let through, and any other recognizer asking this delegate is
  // refused.
  return &recognizer == dismissTap.get() && &touched != lineChart.get();
}

std::shared_ptr<platform::TableViewCell> MZRevenueController::cellForRow(platform::TableView&, platform::IndexPath) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "Cell");
  cell->textLabel()->setText(kHubRow);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  return cell;
}

void MZRevenueController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // Deselected before the checks, so the row does not stay highlighted when no page opens.
  table.deselectRow(indexPath, true);
  if (indexPath.row != 0) return;
  // The navigation controller is held weakly; without one there is nowhere to push the page and
  // the tap has no further effect.
  auto nav = navController.lock();
  if (!nav) return;
  auto hub = platform::ScreenRegistry::shared().instantiate("Overview", "shopRevenue");
  // If the hub screen cannot be made, the error goes to the log and the person stays on this
  // screen.
  if (!hub) {
    platform::logError("revenue chart: " + hub.error().describe());
    return;
  }
  nav->pushViewController(*hub, true);
}
