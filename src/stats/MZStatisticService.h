#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"
#include "stats/MZStatisticModels.h"

// The statistics gateway behind every chart. Chart calls come in pairs: `fromServer` false reads
// only a stored reply that is still fresh (no request; the completion runs before the call
// returns, with an error when nothing fresh is stored), true fetches and stores. A stored reply is
// fresh until the next full hour of the device's clock.
class MZStatisticService : public MZOauthEntryService {
 public:
  using Task = std::shared_ptr<platform::HttpTask>;

  static constexpr PLServiceEndpoint kOrderDetail{"mzv.dashboard.order/1.0.0/detail"};
  static constexpr PLServiceEndpoint kInteractionDetail{"mzv.dashboard.interact/1.0.0/detail"};
  static constexpr PLServiceEndpoint kFlowDetail{"mzv.dashboard.flow/1.0.0/detail"};
  static constexpr PLServiceEndpoint kFlowPage{"mzv.dashboard.flow/1.0.0/page"};
  static constexpr PLServiceEndpoint kFlowSource{"mzv.dashboard.flow/1.0.0/source"};
  static constexpr PLServiceEndpoint kFansDetail{"mzv.dashboard.fans/1.0.0/detail"};
  static constexpr PLServiceEndpoint kFansInfo{"mzv.dashboard.fans/1.0.0/info"};
  static constexpr PLServiceEndpoint kFundDetail{"mzv.dashboard.fund/1.0.0/detail"};
  static constexpr PLServiceEndpoint kFundSummary{"mzv.dashboard.fund/1.0.0/summary"};

  static MZStatisticService& klass();

  // 3600 - 60 x minute - second of the reply's creation in the device's zone: every reply of one
  // hour expires together at the next full hour.
  double cacheExpirationTime(const PLTorvaneCache& record) const override;
  static double secondsToNextHour(platform::TimePoint created);
  // kDeliverUnexpiredStored | kNoNetwork, or kStoreReply.
  static PLTorvaneCachePolicy policy(bool fromServer);

  // An empty interval is refused at once ("参数错误") and nothing is sent.
  static Task getOrderDashboardByInterval(const std::string& interval, bool fromServer,
                                          PLResultCompletion<MZOrderDashboardModel> completion);
  static Task getInteractionDashboardByInterval(const std::string& interval, bool fromServer,
                                                PLResultCompletion<MZInteractionDashboardModel> completion);
  static Task getFlowDashboardByInterval(const std::string& interval, bool fromServer,
                                         PLResultCompletion<MZFlowDashboardModel> completion);
  static Task getFlowPageByInterval(const std::string& interval, bool fromServer,
                                    PLResultCompletion<MZFlowPageDashboardModel> completion);
  static Task getFlowVisitByInterval(const std::string& interval, bool fromServer,
                                     PLResultCompletion<MZFlowPageDashboardModel> completion);
  static Task getFansDetailByInterval(const std::string& interval, bool fromServer,
                                      PLResultCompletion<MZFanDashboardModel> completion);
  static Task getFansInfoFromServer(bool fromServer, PLResultCompletion<MZFanInfoModel> completion);
  static Task getFundDetailByInterval(const std::string& interval, bool fromServer,
                                      PLResultCompletion<MZFundDetailModel> completion);
  // Never stored. A `response` that is no object answers neither a summary nor an error.
  static Task getFundSummaryWithBlock(PLResultCompletion<std::optional<MZFundSummaryModel>> completion);

  template <class D>
  static platform::Result<D> dashboardFromReply(const nlohmann::json& reply);
  static platform::Result<std::optional<MZFundSummaryModel>> fundSummaryFromReply(const nlohmann::json& reply);

 private:
  template <class D>
  static Task dashboard(const PLServiceEndpoint& endpoint, const std::optional<std::string>& interval, bool fromServer,
                        PLResultCompletion<D> completion);
};
