#include "stats/MZStatsWiring.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "finance/MZShopRevenueController.h"
#include "stats/MZOverviewViewController.h"
#include "stats/MZStatisticService.h"
#include "stats/MZStatisticsScreens.h"

void MZStatsWiring::wire() {
  MZOverviewViewController::registerScreens();
  MZStatisticsScreens::registerScreens();
  MZShopRevenueController::setFundSummarySource(
      [](std::function<void(platform::Result<std::optional<MZShopRevenueController::FundSummary>>)> answer) {
        MZStatisticService::getFundSummaryWithBlock(
            {[answer](platform::Result<std::optional<MZFundSummaryModel>> summary) {
               if (!summary) return answer(summary.error());
               if (!*summary) return answer(std::optional<MZShopRevenueController::FundSummary>());
               answer(std::optional(MZShopRevenueController::FundSummary{(*summary)->settled, (*summary)->real_freeze}));
             },
             "revenue fund summary"});
      });
  MZShopRevenueController::setFundDetailSource(
      [](bool fromServer, std::function<void(platform::Result<MZShopRevenueController::FundPoints>)> answer) {
        MZStatisticService::getFundDetailByInterval(
            "month", fromServer, {[answer](platform::Result<MZFundDetailModel> detail) {
                                    if (!detail) return answer(detail.error());
                                    if (!detail->points_list) return answer(MZShopRevenueController::FundPoints());
                                    std::vector<MZShopRevenueController::FundPoint> points;
                                    for (const auto& p : *detail->points_list) points.push_back({p.date, p.pay});
                                    answer(MZShopRevenueController::FundPoints(std::move(points)));
                                  },
                                  "revenue month chart"});
      });
}
