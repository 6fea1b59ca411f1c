/*
 * Draws a period's payments as a filled line without labels or axes, and lays out a notice of a
 * picture beside a text. make builds the chart and starts loading the month: stored figures are
 * used if there are any, otherwise the server is asked. Either result ends in reloadChart, which
 * turns fundDetailModel into a series and picks the chart call that fits what is already drawn.
 */
#include "stats/MZOverviewLineChart.h"

#include <charconv>

#include "platform/foundation/Log.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "service/MZErrorToast.h"
#include "stats/MZStatisticService.h"

namespace {

// A number's text as the chart reads it: the leading decimal number, 0 without one.
double leadingNumber(const std::string& text) {
  // "12.5abc" gives 12.5 and "abc" gives 0. Reading stops at a thousands comma, so "1,234" gives
  // 1. The plus sign is skipped by hand because from_chars does not accept one.
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  if (text[start] == '+') ++start;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value, std::chars_format::fixed);
  (void)end;
  return ec == std::errc() ? value : 0;
}

// A pattern that fails is logged and gives null, which formatterDate answers with empty text.
std::shared_ptr<platform::DateFormatter> formatter(const char* pattern) {
  auto made = platform::DateFormatter::make(pattern);
  if (!made) {
    platform::logError(std::string("overview chart dates: ") + made.error().message);
    return nullptr;
  }
  return *made;
}

}  // namespace

MZOverviewLineChart::MZOverviewLineChart(platform::Rect frame)
    : View(frame), parser_(formatter("yyyyMMdd")), formatter_(formatter("M月d日")) {}

std::shared_ptr<MZOverviewLineChart> MZOverviewLineChart::make(platform::Rect frame) {
  auto chart = std::make_shared<MZOverviewLineChart>(frame);
  // Loading takes a weak pointer to the chart, which is empty until a shared pointer owns it, so
  // this cannot move into the constructor.
  chart->initLineChart();
  return chart;
}

void MZOverviewLineChart::initLineChart() {
  // The chart view is made once; a later call only loads the month again.
  if (!lineChart_) {
    const auto b = bounds();
    lineChart_ = std::make_shared<platform::LineChartView>(platform::Rect(0, 0, b.width(), b.height()));
    lineChart_->setShowsTouchIndicator(false);
    lineChart_->setBackgroundColor(std::nullopt);
    lineChart_->setShowsCoordinateAxis(false);
    lineChart_->setShowsLabels(false);
    lineChart_->setChartMargin(0);
    lineChart_->setSeparatorColor(platform::Color::rgb255(255, 180, 180));
    lineChart_->setAreaColor(platform::Color::rgb255(234, 56, 76));
    lineChart_->setAxisColor(platform::Color::whiteColor());
    lineChart_->setFillsArea(true);
    addSubview(lineChart_);
    dataArray.clear();
  }
  loadProfitData("month");
}

void MZOverviewLineChart::loadProfitData(const std::string& interval) {
  // The answers may come after the chart is gone. The weak pointer lets each callback find that
  // out without keeping the chart alive.
  std::weak_ptr<View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<MZOverviewLineChart>(weak.lock()); };
  MZStatisticService::getFundDetailByInterval(
      interval, false,
      {[self, interval](platform::Result<MZFundDetailModel> stored) {
         auto chart = self();
         if (!chart) return;
         // Stored figures end the load here; the server is asked only when reading them failed.
         if (stored) {
           chart->fundDetailModel = std::move(*stored);
           chart->reloadChart();
           return;
         }
         MZStatisticService::getFundDetailByInterval(interval, true,
                                                     {[self](platform::Result<MZFundDetailModel> fresh) {
                                                        // Comes before the check for the chart, so the error
                                                        // is shown even if the chart has gone meanwhile.
                                                        if (!fresh) MZErrorToast::show(fresh.error(), "获取数据失败");
                                                        auto chart = self();
                                                        if (!chart) return;
                                                        // A failed request clears the model, so reloadChart
                                                        // shows the empty state and not the figures of an
                                                        // earlier load.
                                                        chart->fundDetailModel =
                                                            fresh ? std::optional(std::move(*fresh)) : std::nullopt;
                                                        chart->reloadChart();
                                                      },
                                                      "overview fund detail"});
       },
       "overview stored fund detail"});
}

void MZOverviewLineChart::reloadChart() {
  dataArray.clear();
  std::vector<std::string> labels;
  // Fewer than kPoints points count as no data, and points beyond that number are ignored.
  const bool hasData = fundDetailModel && fundDetailModel->points_list && fundDetailModel->points_list->size() >= kPoints;
  if (hasData) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      const auto& point = (*fundDetailModel->points_list)[i];
      dataArray.push_back(point.pay);
      labels.push_back(formatterDate(point.date));
    }
  }
  auto series = std::make_shared<platform::LineChartSeries>();
  series->color = platform::Color::rgb255(233, 50, 72);
  series->pointColor = platform::Color::rgb255(215, 46, 66);
  series->alpha = 1;
  series->itemCount = dataArray.size();
  series->lineWidth = 1.5;
  series->pointSize = 0;
  // The values are read when the series is given, so the texts can be taken by value.
  series->valueAt = [values = dataArray](std::size_t i) { return i < values.size() ? leadingNumber(values[i]) : 0.0; };
  lineChart_->setXLabels(labels);

  // The first drawing sets the data and strokes, even with no points. After that, missing data
  // updates the series and marks the chart empty, data following an empty state is set and stroked
  // anew, and data following data is only updated.
  if (!lineChart_->hasDrawn()) {
    lineChart_->setChartData({series});
    lineChart_->strokeChart(false);
  } else if (!hasData) {
    lineChart_->updateChartData({series});
    lineChart_->setEmpty(true);
  } else if (lineChart_->isEmpty()) {
    lineChart_->setChartData({series});
    lineChart_->strokeChart(false);
  } else {
    lineChart_->updateChartData({series});
  }
}

std::string MZOverviewLineChart::formatterDate(const std::string& date) const {
  if (!parser_ || !formatter_) return {};
  auto parsed = parser_->parse(date);
  // "20240305" becomes "3月5日". A date that cannot be parsed gives an empty label, so the labels
  // still match the points by index.
  return parsed ? formatter_->format(*parsed) : std::string();
}

MZNoticeView::MZNoticeView(platform::Rect frame)
    : View(frame), image_(std::make_shared<platform::ImageView>()), label_(std::make_shared<platform::Label>()) {
  addSubview(image_);
  addSubview(label_);
}

void MZNoticeView::setImage(const std::string& name, platform::Rect frame) {
  auto picture = platform::ImageCodec::named(name);
  // An unknown name clears the picture, but the frame is still set, so viewLayout keeps its space
  // free.
  image_->setImage(picture ? *picture : nullptr);
  image_->setFrame(frame);
}

// Takes the picture's size from its frame and measures the label's text, so setImage and the text
// must come first. It has to run again when either changes.
void MZNoticeView::viewLayout() {
  const double T = platform::FontMetrics::width(label_->text(), label_->font());
  const double W = bounds().width(), H = bounds().height();
  const double w = image_->frame().width(), h = image_->frame().height();
  // Text too wide to centre: with W = 300 and w = 16 the limit is 274. The picture then goes to
  // the left edge and the label gets 274 from x = 19.
  if (T > W - w - 10) {
    image_->setFrame(platform::Rect(0, H / 2 - h / 2, w, h));
    label_->setFrame(platform::Rect(w + 3, 0, W - w - 10, H));
  } else {
    // Centres picture and text as a pair: W = 300, w = 16 and T = 100 put the picture at 94 and
    // the label at 115.
    const double x = W / 2 - (T + w) / 2 + 2;
    image_->setFrame(platform::Rect(x, H / 2 - h / 2, w, h));
    label_->setFrame(platform::Rect(x + w + 5, 0, T, H));
  }
}
