#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Result.h"

// The statistics gateway's dashboards. Keys are the API's own. The chart points come as one JSON
// text under `point_list` (`type_list` for the page pies); reading a dashboard turns that text into
// `points_list` (`types_list`) and keeps the text itself nowhere.

struct MZOrderPointModel {
  std::string date, bill, express, order;
  static const platform::JsonModel<MZOrderPointModel>& jsonModel();
};

struct MZInteractionPointModel {
  std::string date, receive_pv, interact_uv, interact_pv;
  static const platform::JsonModel<MZInteractionPointModel>& jsonModel();
};

struct MZFlowPointModel {
  std::string date, total_uv, total_pv;
  static const platform::JsonModel<MZFlowPointModel>& jsonModel();
};

struct MZFanPointModel {
  std::string date, fresh, gone, add;
  static const platform::JsonModel<MZFanPointModel>& jsonModel();
};

// One slice of a page-view pie.
struct MZFlowPageModel {
  std::string type, name, value;
  static const platform::JsonModel<MZFlowPageModel>& jsonModel();
};

// One day's paid amount.
struct MZFundPointModel {
  std::string date, pay;
  static const platform::JsonModel<MZFundPointModel>& jsonModel();
};

struct MZOrderDashboardModel {
  std::string bill_count, express_count, order_count, payed_uv, pct, conversion_rate;
  std::optional<std::vector<MZOrderPointModel>> points_list;
  std::optional<std::string> point_list;
  static const platform::JsonModel<MZOrderDashboardModel>& jsonModel();
  void takePointText();
};

struct MZInteractionDashboardModel {
  std::string receive_pv, send_pv, click_menu_pv, interact_uv, interact_pv;
  std::optional<std::vector<MZInteractionPointModel>> points_list;
  std::optional<std::string> point_list;
  static const platform::JsonModel<MZInteractionDashboardModel>& jsonModel();
  void takePointText();
};

struct MZFlowDashboardModel {
  std::string total_uv, total_pv;
  std::optional<std::vector<MZFlowPointModel>> points_list;
  std::optional<std::string> point_list;
  static const platform::JsonModel<MZFlowDashboardModel>& jsonModel();
  void takePointText();
};

struct MZFanDashboardModel {
  std::string fresh_fans, gone_fans, add_fans, total_fans;
  std::optional<std::vector<MZFanPointModel>> points_list;
  std::optional<std::string> point_list;
  static const platform::JsonModel<MZFanDashboardModel>& jsonModel();
  void takePointText();
};

struct MZFundDetailModel {
  std::string avg_pay, max_pay, pay_amount;
  std::optional<std::vector<MZFundPointModel>> points_list;
  std::optional<std::string> point_list;
  static const platform::JsonModel<MZFundDetailModel>& jsonModel();
  void takePointText();
};

// The page-view pies of the page and source calls.
struct MZFlowPageDashboardModel {
  std::optional<std::vector<MZFlowPageModel>> types_list;
  std::optional<std::string> type_list;
  static const platform::JsonModel<MZFlowPageDashboardModel>& jsonModel();
  void takePointText();
};

// Fan counts by gender, by buying and by origin.
struct MZFanInfoModel {
  std::int64_t male_fans = 0, female_fans = 0, order_fans = 0, not_order_fans = 0, unknown_fans = 0, weixin_fans = 0,
               mobile_fans = 0;
  static const platform::JsonModel<MZFanInfoModel>& jsonModel();
};

// Amounts the revenue hub shows.
struct MZFundSummaryModel {
  std::string credits, real_freeze, settled;
  static const platform::JsonModel<MZFundSummaryModel>& jsonModel();
};

// The headline figures of the statistics menu. All five are required; two dashboards are equal
// when their JSON texts are.
struct MZDataDashboard {
  std::string seven_income;
  std::int32_t yesterday_order = 0, today_uv = 0, yesterday_add_guest = 0, yesterday_pv = 0;
  static const platform::JsonModel<MZDataDashboard>& jsonModel();
  friend bool operator==(const MZDataDashboard& a, const MZDataDashboard& b);
};

namespace MZStatisticPoints {

// The points of one text, or nothing when it is no JSON list of points (logged).
template <class P>
std::optional<std::vector<P>> readList(const std::string& text) {
  auto parsed = platform::parseJsonText(text);
  if (!parsed) {
    platform::logWarning("statistics points: the point text is not JSON");
    return std::nullopt;
  }
  auto points = platform::fromJsonArray<P>(*parsed);
  if (!points) {
    platform::logWarning("statistics points: " + points.error().message);
    return std::nullopt;
  }
  return std::move(*points);
}

// The point text as its setter takes it: an empty text changes nothing; otherwise the points read
// from it replace the list, and a text that is no JSON list of points leaves no list. The text is
// never kept.
template <class P>
void take(std::optional<std::string>& text, std::optional<std::vector<P>>& points) {
  if (!text) return;
  const std::string value = std::move(*text);
  text.reset();
  if (value.empty()) return;
  points = readList<P>(value);
}

}  // namespace MZStatisticPoints

// A dashboard from a reply's `response` object, its point text read.
template <class D>
platform::Result<D> MZDashboardFromResponse(const nlohmann::json& response) {
  auto dashboard = platform::fromJson<D>(response);
  if (!dashboard) return std::move(dashboard).error();
  if constexpr (requires(D& d) { d.takePointText(); }) dashboard->takePointText();
  return dashboard;
}
