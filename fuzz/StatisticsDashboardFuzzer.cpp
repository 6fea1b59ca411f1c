// The statistics dashboards and the overview's dashboard against arbitrary bytes, as a reply's `response` and as the point text
// inside one: no reader may crash, the point text is never kept, and a dashboard that builds writes
// JSON that builds the same dashboard again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/QuietLog.h"
#include "fuzz/RoundTrip.h"
#include "stats/MZOverviewModel.h"
#include "stats/MZStatisticModels.h"

namespace {

template <class D>
void dashboard(const nlohmann::json& response) {
  roundTrip<D>(response);
  if (auto read = MZDashboardFromResponse<D>(response)) {
    if constexpr (requires(D& d) { d.point_list; }) {
      if (read->point_list) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as the point text of a dashboard that is otherwise whole.
  dashboard<MZFlowDashboardModel>(nlohmann::json{{"total_uv", "1"}, {"total_pv", "2"}, {"point_list", bytes}});
  dashboard<MZFundDetailModel>(nlohmann::json{{"avg_pay", "1"}, {"max_pay", "2"}, {"pay_amount", "3"}, {"point_list", bytes}});
  dashboard<MZFlowPageDashboardModel>(nlohmann::json{{"type_list", bytes}});
  auto body = nlohmann::json::parse(bytes, nullptr, false);
  if (body.is_discarded()) return 0;
  dashboard<MZOrderDashboardModel>(body);
  dashboard<MZInteractionDashboardModel>(body);
  dashboard<MZFlowDashboardModel>(body);
  dashboard<MZFanDashboardModel>(body);
  dashboard<MZFundDetailModel>(body);
  dashboard<MZFlowPageDashboardModel>(body);
  dashboard<MZFanInfoModel>(body);
  dashboard<MZFundSummaryModel>(body);
  roundTrip<MZOverviewModel>(body);
  roundTrip<MZDataDashboard>(body);
  return 0;
}
