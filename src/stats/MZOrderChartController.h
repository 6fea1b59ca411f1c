#pragma once

#include <memory>
#include <optional>
#include <string>

#include "stats/MZSeriesChartController.h"

// The order chart: placed, paid and shipped trades of the period over a blue gradient, the
// paying buyers, conversion rate and average price per buyer, and rows to the trade list and the
// fans-order page. Made by the chart container for "订单统计", which puts its help button in the
// navigation bar.
class MZOrderChartController : public MZSeriesChartController {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "orderchart";
  static constexpr const char* kTradeListRow = "订单列表";
  static constexpr const char* kFansOrderRow = "粉丝订单";

  std::shared_ptr<platform::View> orderInfoView;
  std::shared_ptr<platform::Label> paidUVLabel, shopConvertLabel, pctLabel;
  std::optional<MZOrderDashboardModel> orderModel;

  void tryLoadOrderData(const std::string& interval) { tryLoadData(interval); }
  void pushHelpController();

  long numberOfSections(platform::TableView&) override { return 3; }
  long numberOfRows(platform::TableView&, long section) override { return section == 0 ? 0 : 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 protected:
  Look look() const override;
  double buildBelowLegend(double top) override;
  void tryLoadData(const std::string& interval) override;
  bool fillFromModel() override;
  void showEmptyFigures() override;
};
