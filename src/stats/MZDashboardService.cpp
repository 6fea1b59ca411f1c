/*
 * Fetches the common dashboard and turns the reply's "response" part into an MZDataDashboard. Both
 * request methods use the same call; the one taking a date wraps the caller's block in a step that
 * reports a failure first.
 */
#include "stats/MZDashboardService.h"

#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"
#include "service/MZServiceEnvironment.h"

MZDashboardService& MZDashboardService::klass() {
  static MZDashboardService instance;
  return instance;
}

// A reply that does not fit the model comes back as an error result, labelled "common dashboard".
platform::Result<MZDataDashboard> MZDashboardService::dashboardFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZDataDashboard>(PLServiceReply::at(reply, {"response"}), "common dashboard");
}

std::shared_ptr<platform::HttpTask> MZDashboardService::getDataDashboardWithBlock(PLResultCompletion<MZDataDashboard> block) {
  return klass().call<MZDataDashboard>(kCommon, nlohmann::json::object(), dashboardFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZDashboardService::httpGetDataDashboardForDate(
    const std::string&, PLResultCompletion<MZDataDashboard> complete) {
  return getDataDashboardWithBlock(PLCompletionStep<MZDataDashboard>(
      std::move(complete), "common dashboard",
      [](platform::Result<MZDataDashboard> answer, const PLResultCompletion<MZDataDashboard>& next) {
        // The toast comes first, then the error still goes on to the caller, who therefore need
        // not show it again.
        if (!answer) {
          const auto& error = answer.error();
          MZServiceEnvironment::showToast(PLServiceError::isServerResponseError(error) ? error.message : "服务器请求错误");
        }
        // Moved last, because `error` above refers into the answer.
        next(std::move(answer));
      }));
}
