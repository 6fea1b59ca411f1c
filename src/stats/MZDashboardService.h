#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"
#include "stats/MZStatisticModels.h"

// The common dashboard of the statistics menu, from the server only.
class MZDashboardService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kCommon{"mzv.dashboard/1.0.0/common"};
  static MZDashboardService& klass();

  static std::shared_ptr<platform::HttpTask> getDataDashboardWithBlock(PLResultCompletion<MZDataDashboard> block);
  // As above; without a dashboard it shows a toast (the server's text, else "服务器请求错误")
  // and answers the block with the dashboard or the error. The date is not sent.
  static std::shared_ptr<platform::HttpTask> httpGetDataDashboardForDate(const std::string& date,
                                                                         PLResultCompletion<MZDataDashboard> complete);
  static platform::Result<MZDataDashboard> dashboardFromReply(const nlohmann::json& reply);
};
