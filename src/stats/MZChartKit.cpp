/*
 * Supplies what the chart screens share: a base controller whose view is its table, the pie
 * palettes, and helpers that turn server texts into chart values and date labels. The date helpers
 * all go through reformat, which gives back the input when it cannot be read, and callers compare
 * against the input to notice that. handOver picks the chart call that fits what the chart has
 * drawn so far. Apart from the kept date parser, the helpers hold no state between calls.
 */
#include "stats/MZChartKit.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "web/MZWebViewController.h"

namespace {

// Splits 0xRRGGBB into its bytes: 0x386CDB gives 56, 108, 219.
platform::Color hex(std::uint32_t rgb) {
  return platform::Color::rgb255((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// colorForSlice picks a palette by the slice count, and the index wraps at the palette's own size:
// index 8 in kFew gets the first colour again.
constexpr std::array<std::uint32_t, 8> kFew = {0x386CDB, 0x3679E4, 0x5ACA23, 0x27B051,
                                               0xE54949, 0xFB6A1C, 0xDC3C6D, 0xBA3440};
constexpr std::array<std::uint32_t, 12> kMid = {0x386CDB, 0x3679E4, 0x5793F3, 0x8ECF1C, 0x5ACA23, 0x27B051,
                                                0xE54949, 0xFB6A1C, 0xFD9C35, 0xFC6593, 0xDC3C6D, 0xBA3440};
constexpr std::array<std::uint32_t, 17> kMulti = {0x386CDB, 0x3679E4, 0x5793F3, 0x66A0FE, 0xD4DF5A, 0xB1CE3D,
                                                  0x8ECF1C, 0x5ACA23, 0x27B051, 0xE54949, 0xFB6A1C, 0xFD9C35,
                                                  0xFEC226, 0xFF83D5, 0xFC6593, 0xDC3C6D, 0xBA3440};

// A pattern that is refused is logged and gives null, which reformat answers with the unformatted
// date.
std::shared_ptr<platform::DateFormatter> dateFormatter(const char* pattern) {
  auto made = platform::DateFormatter::make(pattern);
  if (!made) {
    platform::logError(std::string("chart dates: ") + made.error().message);
    return nullptr;
  }
  return *made;
}

// One reading formatter and the shown ones, made once.
std::string reformat(const std::string& date, const char* pattern) {
  // The parser is kept for the whole run, a failed one included; the formatter for the shown
  // pattern is made on each call.
  static const auto parser = dateFormatter("yyyyMMdd");
  const auto shown = dateFormatter(pattern);
  if (!parser || !shown) return date;
  auto parsed = parser->parse(date);
  return parsed ? shown->format(*parsed) : date;
}

// Drops the first n characters (not bytes) of a text.
std::string dropCharacters(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t dropped = 0; dropped < n && i < text.size(); ++dropped) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length of a UTF-8 character: below 0x80 one byte, below 0xE0 two,
    // below 0xF0 three, else four. Counting bytes would cut "年", which takes three, in the middle.
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return i < text.size() ? text.substr(i) : std::string();
}

// Reads at most the first four characters, so "20240305" gives 2024; a text that does not start
// with a number gives 0.
int yearOf(const std::string& date) {
  int year = 0;
  const auto end = date.data() + std::min<std::size_t>(4, date.size());
  std::from_chars(date.data(), end, year);
  return year;
}

}  // namespace

// --- base

// The table is the screen's view, so what the screen adds to its view (a tooltip, the tap that
// closes it) lies in the table wherever a container shows it.
void MZStatisticBaseController::loadView() {
  // The screen's bounds are only a starting size; the flexible mask lets the table follow its
  // container.
  tableView = std::make_shared<platform::TableView>(platform::Screen::main().bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  auto self = std::dynamic_pointer_cast<MZStatisticBaseController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  setView(tableView);
}

// Only a plain fallback, as the base reports no rows; screens with rows override both methods.
std::shared_ptr<platform::TableViewCell> MZStatisticBaseController::cellForRow(platform::TableView&,
                                                                             platform::IndexPath) {
  return std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "Cell");
}

void MZStatisticBaseController::pushH5Controller(const std::string& url) {
  auto nav = navController.lock();
  if (!nav) return;
  if (auto page = MZWebViewController::webViewWithUrl(url)) nav->pushViewController(page, true);
}

platform::Color MZStatisticBaseController::colorForSlice(std::uint64_t index, std::uint64_t totalSlice) {
  if (totalSlice <= 8) return colorForFewSlice(index);
  if (totalSlice <= 11) return colorForMidSlice(index);
  return colorForMultiSlice(index);
}
platform::Color MZStatisticBaseController::colorForFewSlice(std::uint64_t index) { return hex(kFew[index % kFew.size()]); }
platform::Color MZStatisticBaseController::colorForMidSlice(std::uint64_t index) { return hex(kMid[index % kMid.size()]); }
platform::Color MZStatisticBaseController::colorForMultiSlice(std::uint64_t index) {
  return hex(kMulti[index % kMulti.size()]);
}

// --- the common chart screen

namespace MZChartScreen {

double headerHeight() { return std::max(platform::Screen::main().bounds().height() * 2 / 5, 270.0); }

// Skips leading blanks and one plus sign, which from_chars does not accept. Reading stops at the
// first character that does not fit: "+12.5%" gives 12.5, and "1e3" gives 1 because the fixed
// format takes no exponent.
double chartValue(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  if (text[start] == '+') ++start;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value, std::chars_format::fixed);
  (void)end;
  return ec == std::errc() ? value : 0;
}

std::string xLabelDate(const std::string& date) {
  const std::string full = reformat(date, "yyyy年M月d日");
  // An unchanged text means the date was not read and must not be cut. Otherwise the five
  // characters of the year go: "2024年3月5日" becomes "3月5日".
  return full == date ? date : dropCharacters(full, 5);
}

std::string tipDate(const std::string& date) { return reformat(date, "yyyy/M/d"); }

// An index at or past the last point gives the last date, so no access runs over the end.
std::string dateForIndex(const std::vector<std::string>& dates, std::size_t index, bool week) {
  if (dates.empty()) return {};
  if (index + 1 >= dates.size()) return tipDate(dates.back());
  if (week) return tipDate(dates[index]);
  const std::string& from = dates[index];
  const std::string& to = dates[index + 1];
  std::string second = tipDate(to);
  // 20240101 and 20240108 give "2024/1/1-1/8", while 20231229 and 20240105 keep the second year:
  // "2023/12/29-2024/1/5". A second date that could not be read is left whole.
  if (second != to && yearOf(from) >= yearOf(to)) second = dropCharacters(second, 5);
  return tipDate(from) + "-" + second;
}

std::string dayAverageMark(std::size_t index, std::size_t count, bool week) {
  return week || index + 1 >= count ? std::string() : std::string("(日均)");
}

// The order of the tests matters: a chart that has never drawn gets its first stroke even with
// unusable data, and the empty flag is set only on one that has drawn before.
void handOver(platform::LineChartView& chart, const std::vector<std::shared_ptr<platform::LineChartSeries>>& series,
              bool usable) {
  if (!chart.hasDrawn()) {
    chart.setChartData(series);
    chart.strokeChart(true);
  } else if (!usable) {
    chart.updateChartData(series);
    chart.setEmpty(true);
  } else if (chart.isEmpty()) {
    chart.setChartData(series);
    chart.strokeChart(true);
  } else {
    chart.updateChartData(series);
  }
}

}  // namespace MZChartScreen
