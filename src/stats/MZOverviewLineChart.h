#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DateFormat.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/View.h"
#include "stats/MZStatisticModels.h"

// The shop's paid amounts of seven days as a filled line without axes or labels, in the overview's
// income panel. It loads the month's fund detail itself when it is made: the stored reply while
// fresh, else the server's.
class MZOverviewLineChart : public platform::View {
 public:
  static constexpr std::size_t kPoints = 7;

  // Made and loading: the chart view is set up and the month's fund detail asked for.
  static std::shared_ptr<MZOverviewLineChart> make(platform::Rect frame);
  explicit MZOverviewLineChart(platform::Rect frame);
  // Sets the chart view up once, then loads "month" (answers reach the chart only while it lives).
  void initLineChart();
  void loadProfitData(const std::string& interval);
  // Draws `fundDetailModel`: the first seven points, or the empty state below seven.
  void reloadChart();
  // "yyyyMMdd" to "M月d日"; an unreadable date gives an empty label.
  std::string formatterDate(const std::string& date) const;

  std::optional<MZFundDetailModel> fundDetailModel;
  std::vector<std::string> dataArray;
  const std::shared_ptr<platform::LineChartView>& lineChart() const { return lineChart_; }

 private:
  std::shared_ptr<platform::LineChartView> lineChart_;
  std::shared_ptr<platform::DateFormatter> parser_;
  std::shared_ptr<platform::DateFormatter> formatter_;
};

// The emergency notice's banner: a small icon and one line of text, centred as a group when the
// text fits.
class MZNoticeView : public platform::View {
 public:
  explicit MZNoticeView(platform::Rect frame);
  void setImage(const std::string& name, platform::Rect frame);
  // Places the icon and the text after the text changed.
  void viewLayout();

  const std::shared_ptr<platform::Label>& label() const { return label_; }
  const std::shared_ptr<platform::ImageView>& image() const { return image_; }

 private:
  std::shared_ptr<platform::ImageView> image_;
  std::shared_ptr<platform::Label> label_;
};
