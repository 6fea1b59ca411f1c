/*
 * Registers the overview and statistics screens, then gives the revenue hub two sources that it
 * calls with a completion of its own type. Each source wraps that completion in a
 * PLCompletionStep, whose lambda turns the service's model into the hub's type before passing it
 * on, so the hub needs no statistics models.
 */
#include "stats/MZStatsWiring.h"

#include <optional>
#include <utility>
#include <vector>

#include "finance/MZShopRevenueController.h"
#include "service/PLCompletionStep.h"
#include "stats/MZOverviewViewController.h"
#include "stats/MZStatisticService.h"
#include "stats/MZStatisticsScreens.h"

void MZStatsWiring::wire() {
  MZOverviewViewController::registerScreens();
  MZStatisticsScreens::registerScreens();
  // The statistics replies, in the revenue hub's own terms.
  using Hub = MZShopRevenueController;
  Hub::setFundSummarySource([](PLResultCompletion<std::optional<Hub::FundSummary>> answer) {
    MZStatisticService::getFundSummaryWithBlock(PLCompletionStep<std::optional<MZFundSummaryModel>>(
        std::move(answer), "revenue fund summary",
        [](platform::Result<std::optional<MZFundSummaryModel>> summary,
           const PLResultCompletion<std::optional<Hub::FundSummary>>& next) {
          // Failure and absence stay apart: an error is forwarded as an error, while a successful
          // reply without a summary becomes an empty optional.
          if (!summary) return next(summary.error());
          if (!*summary) return next(std::optional<Hub::FundSummary>());
          next(std::optional(Hub::FundSummary{(*summary)->settled, (*summary)->real_freeze}));
        }));
  });
  // The interval is fixed to "month"; only `fromServer` is the hub's choice.
  Hub::setFundDetailSource([](bool fromServer, PLResultCompletion<Hub::FundPoints> answer) {
    MZStatisticService::getFundDetailByInterval(
        "month", fromServer,
        PLCompletionStep<MZFundDetailModel>(
            std::move(answer), "revenue month chart",
            [](platform::Result<MZFundDetailModel> detail, const PLResultCompletion<Hub::FundPoints>& next) {
              if (!detail) return next(detail.error());
              // A missing point list still counts as success and gives a default FundPoints.
              if (!detail->points_list) return next(Hub::FundPoints());
              std::vector<Hub::FundPoint> points;
              for (const auto& p : *detail->points_list) points.push_back({p.date, p.pay});
              next(Hub::FundPoints(std::move(points)));
            }));
  });
}
