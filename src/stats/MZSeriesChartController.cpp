/*
 * Draws a line chart with a switchable legend as a table's header and keeps lines, legend and
 * tooltip in step. viewDidLoad sizes the series from the look, builds the views and asks the
 * subclass for the week; loadChart then has the subclass fill the values and hands the lines to
 * the chart. A period button starts another load, while a legend tap flips showInChart and redraws
 * from the values already held. The chosen button is itself the state that selectedInterval and
 * isWeek read, so it has to be selected before a load starts.
 */
#include "stats/MZSeriesChartController.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kPeriodRowHeight = 40;

// The format must take one "%s" and then one "%d", since nothing checks it here. Text beyond 127
// bytes is cut, as snprintf keeps the last byte for the terminator.
std::string formatLine(const char* format, const std::string& mark, int value) {
  char text[128];
  std::snprintf(text, sizeof text, format, mark.c_str(), value);
  return text;
}

}  // namespace

std::shared_ptr<platform::Layer> MZSeriesChartController::dividerLine(platform::Rect frame, platform::Color colour,
                                                                      double borderWidth) {
  auto layer = std::make_shared<platform::Layer>(frame);
  layer->setBorderColor(colour);
  layer->setBorderWidth(borderWidth);
  return layer;
}

void MZSeriesChartController::addLegendLines(const Look& look, double width) {
  // The layer starts one point left of the screen and is two points wider, so its side borders
  // fall outside and just a line shows.
  generalInfoView->layer().addSublayer(
      dividerLine(platform::Rect(-1, 0, width + 2, 0.5), look.legendTopLine.value_or(look.legendLine), look.legendLineWidth));
  // Written as i + 1 < size so that an empty list does not wrap around, as size() - 1 would. With
  // three entries of 125 points, the first two get a divider at 124.5.
  for (std::size_t i = 0; i + 1 < series.size(); ++i) {
    const double part = series[i].entry->frame().width();
    series[i].entry->layer().addSublayer(
        dividerLine(platform::Rect(part - 0.5, 10, 0.5, 50), look.legendLine, look.legendLineWidth));
  }
}

void MZSeriesChartController::viewDidLoad() {
  MZStatisticBaseController::viewDidLoad();
  timeArray.clear();
  series.clear();
  // Has to come before initChart, whose closures address the series by index.
  series.resize(look().hints.size());
  initChart();
  initialize();
  beforeFirstLoad();
  // selectedInterval would fall back to the week without this, but isWeek reads the button itself,
  // and the tooltip's mark and date depend on it.
  weekButton->setSelected(true);
  tryLoadData("week");
}

void MZSeriesChartController::initChart() {
  const auto colours = look();
  const double width = platform::Screen::main().bounds().width();
  const double height = MZChartScreen::headerHeight();
  headerView = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
  // The 110 points left free are the 40 of the period row plus the 70 of the legend. In a header
  // 300 high the chart takes 0 to 190, the buttons 190 to 230 and the legend 230 to 300.
  chartHostView = std::make_shared<platform::View>(platform::Rect(0, 0, width, height - 110));
  headerView->addSubview(chartHostView);
  lineChart = std::make_shared<platform::LineChartView>(platform::Rect(0, 0, width, height - 110));
  lineChart->setBackgroundColor(std::nullopt);
  lineChart->setShowsCoordinateAxis(false);
  lineChart->setShowsLabels(true);
  lineChart->setChartMargin(20);
  lineChart->setSeparatorColor(colours.separator);
  lineChart->setAxisColor(colours.axis);
  lineChart->setLabelColor(colours.axis);
  lineChart->setDelegate(std::dynamic_pointer_cast<platform::LineChartDelegate>(shared_from_this()));
  chartHostView->addSubview(lineChart);

  auto fills = colours.fills;
  if (fills.empty()) {
    fills = {platform::Color::rgb255(0, 132, 255), platform::Color::rgb255(254, 85, 81),
             platform::Color::rgb255(25, 212, 144)};
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  for (std::size_t i = 0; i < series.size(); ++i) {
    auto& line = *series[i].data.lineChartData;
    series[i].values.clear();
    line.color = platform::Color::whiteColor();
    // The modulo repeats the colours when the series outnumber them: with three fills, the fourth
    // series gets the first colour again.
    line.pointColor = fills[i % fills.size()];
    line.alpha = 1;
    line.lineWidth = 1;
    line.circlePoints = true;
    line.itemCount = 0;
    // Looks the text up at each call, so the closure need not be replaced after a load. It holds
    // the screen weakly, because the screen owns the series and a strong pointer would close a
    // cycle. A position past the values answers 0.
    line.valueAt = [weak, i](std::size_t at) {
      auto self = std::dynamic_pointer_cast<MZSeriesChartController>(weak.lock());
      if (!self || at >= self->series[i].values.size()) return 0.0;
      return MZChartScreen::chartValue(self->series[i].values[at]);
    };
  }
}

void MZSeriesChartController::initialize() {
  const auto colours = look();
  const double width = platform::Screen::main().bounds().width();
  const double height = headerView->frame().height();
  headerView->layer().insertSublayer(
      std::make_shared<MZGradientLayer>(platform::Rect(0, 0, width, height), colours.gradientTop,
                                        colours.gradientBottom, platform::Point{0.5, 0}, platform::Point{0.5, 1}),
      0);
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<MZSeriesChartController>(weak.lock()); };

  // The period buttons under the chart.
  const char* titles[] = {"7天", "30天", "90天"};
  // Pointers to the members let the loop store each button in its own field. Their order must
  // match the titles and the tags 1 to 3 that periodChangedAction switches on.
  std::shared_ptr<platform::Button>* buttons[] = {&weekButton, &monthButton, &quarterButton};
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<platform::Button>(
        platform::ButtonType::Custom, platform::Rect(width / 3 * i, height - 110, width / 3, kPeriodRowHeight));
    button->setTag(i + 1);
    button->setTitle(titles[i]);
    // Light enough on the lightest of the charts' colours (the interaction chart's cyan) to read.
    button->setTitleColor(platform::Color::whiteColor().withAlpha(0.8));
    button->setTitleColor(platform::Color::whiteColor(), platform::kStateSelected);
    button->addAction(platform::kTouchUpInside, [self](platform::Control& sender) {
      if (auto screen = self()) screen->periodChangedAction(static_cast<platform::Button&>(sender));
    });
    headerView->addSubview(button);
    *buttons[i] = button;
  }

  // The legend: one entry per series with its count, hint and mark.
  generalInfoView = std::make_shared<platform::View>(platform::Rect(0, height - kLegendHeight, width, kLegendHeight));
  headerView->addSubview(generalInfoView);
  // The lower bound of 1 avoids a division by zero when the look has no hints.
  const double part = width / static_cast<double>(std::max<std::size_t>(series.size(), 1));
  for (std::size_t i = 0; i < series.size(); ++i) {
    auto& s = series[i];
    s.entry = std::make_shared<platform::View>(platform::Rect(part * static_cast<double>(i), 0, part, kLegendHeight));
    s.countLabel = std::make_shared<platform::Label>(platform::Rect(0, 12, part, 24));
    s.hintLabel = std::make_shared<platform::Label>(platform::Rect(18, 40, part - 18, 18));
    s.mark = std::make_shared<platform::ImageView>(platform::Rect(6, 44, 10, 10));
    s.mark->setBackgroundColor(s.data.lineChartData->pointColor);
    for (auto* label : {s.countLabel.get(), s.hintLabel.get()}) {
      label->setTextAlignment(platform::TextAlignment::Center);
      label->setTextColor(platform::Color::whiteColor());
    }
    s.countLabel->setFont(platform::Font::system(20));
    s.hintLabel->setFont(platform::Font::system(12));
    s.hintLabel->setText(colours.hints[i]);
    s.countLabel->setText("...");
    s.entry->addSubview(s.countLabel);
    s.entry->addSubview(s.hintLabel);
    s.entry->addSubview(s.mark);
    s.tap = std::make_shared<platform::TapGestureRecognizer>();
    s.tap->addAction([self, i](platform::GestureRecognizer&) {
      if (auto screen = self()) screen->seriesChartAction(i);
    });
    s.entry->addGestureRecognizer(s.tap);
    generalInfoView->addSubview(s.entry);
  }
  addLegendLines(colours, width);

  const double total = buildBelowLegend(height);
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, total));
  header->addSubview(headerView);
  // Walks a copy, since moving a view changes headerView's own list. Views that buildBelowLegend
  // placed at or below the old height go to the taller outer header; headerView sits at that
  // header's origin, so their frames stay right unchanged.
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>(headerView->subviews())) {
    if (v->frame().minY() >= height) {
      v->removeFromSuperview();
      header->addSubview(v);
    }
  }
  tableView->setTableHeaderView(header);

  dismissTap = std::make_shared<platform::TapGestureRecognizer>();
  // Lets the touch go on to the buttons and table rows as well, so closing a tooltip does not
  // swallow it.
  dismissTap->setCancelsTouchesInView(false);
  dismissTap->setDelegate(std::dynamic_pointer_cast<platform::GestureRecognizerDelegate>(shared_from_this()));
  dismissTap->addAction([self](platform::GestureRecognizer&) {
    if (auto screen = self()) screen->dismiss();
  });
  view()->addGestureRecognizer(dismissTap);
}

std::string MZSeriesChartController::selectedInterval() const {
  if (monthButton->isSelected()) return "month";
  if (quarterButton->isSelected()) return "quarter";
  return "week";
}

void MZSeriesChartController::periodChangedAction(platform::Button& sender) {
  // The selection moves before the load starts, because loadPeriod drops an answer whose interval
  // is not the selected one. The tooltip goes too, as its index belongs to the old period's
  // points.
  for (auto* b : {weekButton.get(), monthButton.get(), quarterButton.get()}) b->setSelected(false);
  sender.setSelected(true);
  dismiss();
  switch (sender.tag()) {
    case 1: tryLoadData("week"); break;
    case 2: tryLoadData("month"); break;
    case 3: tryLoadData("quarter"); break;
    default: break;
  }
}

void MZSeriesChartController::loadChart() {
  timeArray.clear();
  for (auto& s : series) s.values.clear();
  const bool usable = fillFromModel();
  std::vector<std::string> labels;
  if (usable) {
    for (const auto& date : timeArray) labels.push_back(MZChartScreen::xLabelDate(date));
  } else {
    // fillFromModel may have stored part of the values before it gave up, so they are cleared
    // again and the chart gets neither points nor labels.
    timeArray.clear();
    for (auto& s : series) s.values.clear();
    showEmptyFigures();
  }
  std::vector<std::shared_ptr<platform::LineChartSeries>> all;
  for (auto& s : series) {
    // The count has to follow the values at every load: left over from a longer period, it would
    // make valueAt answer 0 for points that no longer exist.
    s.data.lineChartData->itemCount = s.values.size();
    all.push_back(s.data.lineChartData);
  }
  lineChart->setXLabels(labels);
  MZChartScreen::handOver(*lineChart, all, usable);
  // A fresh drawing shows every given line; the legend decides what stays shown.
  std::vector<std::shared_ptr<platform::LineChartSeries>> shown;
  for (auto& s : series) {
    if (s.data.showInChart) shown.push_back(s.data.lineChartData);
  }
  lineChart->showOnly(shown);
}

void MZSeriesChartController::seriesChartAction(std::size_t index) {
  // With just the first series shown, a tap on it counts 0 others and changes nothing, while a tap
  // on the second counts 1 and turns it on.
  std::size_t othersShown = 0;
  for (std::size_t i = 0; i < series.size(); ++i) othersShown += i != index && series[i].data.showInChart ? 1 : 0;
  if (othersShown == 0) return;
  series[index].data.showInChart = !series[index].data.showInChart;
  reloadChart();
}

void MZSeriesChartController::reloadChart() {
  // An open tooltip lists the series shown when it was made, which the flip has just changed.
  dismiss();
  std::vector<std::shared_ptr<platform::LineChartSeries>> shown;
  for (auto& s : series) {
    const bool on = s.data.showInChart;
    s.countLabel->setAlpha(on ? 1 : 0.5);
    s.hintLabel->setAlpha(on ? 1 : 0.5);
    s.mark->setHighlighted(!on);
    // A series turned off is greyed out, and says so to a reader.
    platform::accessibility::setDimmed(*s.entry, !on);
    if (on) shown.push_back(s.data.lineChartData);
  }
  lineChart->showOnly(shown);
}

std::string MZSeriesChartController::getDateWithIndex(std::size_t index) const {
  return MZChartScreen::dateForIndex(timeArray, index, isWeek());
}

void MZSeriesChartController::lineChartTouchedPoint(platform::Point touch, std::size_t pointIndex, double x) {
  // Measures the first series alone, so fillFromModel has to give every series the same number of
  // values: showToolTip indexes the others without a check. An empty chart opens no tooltip.
  if (pointIndex < series[0].values.size()) showToolTip(touch, pointIndex, x);
}

void MZSeriesChartController::showToolTip(platform::Point, std::size_t index, double x) {
  if (tipView) tipView->removeFromSuperview();
  const auto colours = look();
  const std::string mark = MZChartScreen::dayAverageMark(index, series[0].values.size(), isWeek());
  std::vector<std::string> lines = {getDateWithIndex(index)};
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (!series[i].data.showInChart) continue;
    // The cast drops the fraction, so 12.9 is shown as 12.
    lines.push_back(formatLine(colours.tipFormats[i], mark, static_cast<int>(MZChartScreen::chartValue(series[i].values[index]))));
  }
  if (lines.size() == 1) {  // nothing shown: no tip, and no indicator either
    lineChart->touchIndicator()->setFrame(platform::Rect());
    return;
  }
  tipView = MZChartTipView::initWithTitles(lines);
  tipView->placeAt(x, kTipTop, view()->bounds().width());
  view()->addSubview(tipView);
}

// Detaches the tooltip but keeps the pointer until showToolTip replaces it; the empty frame is
// what hides the touch indicator.
void MZSeriesChartController::dismiss() {
  if (tipView) tipView->removeFromSuperview();
  lineChart->touchIndicator()->setFrame(platform::Rect());
}

bool MZSeriesChartController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                                  platform::View& touched) {
  // Touches on the chart are left out, or the tap that opens a tooltip would also close it.
  return &recognizer == dismissTap.get() && &touched != lineChart.get();
}
