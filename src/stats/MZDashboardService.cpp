#include "stats/MZDashboardService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"
#include "service/MZServiceEnvironment.h"

MZDashboardService& MZDashboardService::klass() {
  static MZDashboardService instance;
  return instance;
}

platform::Result<MZDataDashboard> MZDashboardService::dashboardFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZDataDashboard>(PLServiceReply::at(reply, {"response"}), "common dashboard");
}

std::shared_ptr<platform::HttpTask> MZDashboardService::getDataDashboardWithBlock(PLResultCompletion<MZDataDashboard> block) {
  return klass().call<MZDataDashboard>(kCommon, nlohmann::json::object(), dashboardFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZDashboardService::httpGetDataDashboardForDate(
    const std::string&, std::function<void(std::optional<MZDataDashboard>)> complete) {
  return getDataDashboardWithBlock({[complete](platform::Result<MZDataDashboard> answer) {
                                      if (!answer) {
                                        const auto& error = answer.error();
                                        MZServiceEnvironment::showToast(
                                            PLServiceError::isServerResponseError(error) ? error.message : "服务器请求错误");
                                      }
                                      if (complete) complete(answer ? std::optional(std::move(*answer)) : std::nullopt);
                                    },
                                    "common dashboard"});
}
