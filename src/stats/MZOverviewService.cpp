/*
 * Asks for the shop dashboard and the emergency notice, each with its own mapper and a handler
 * that turns the mapped result and its origin into one Answer. Stored and server replies pass
 * through the same mapper and callback; the origin decides whether an error is handed on. Callers
 * therefore look at fromCache before they read a missing value as a failure.
 */
#include "stats/MZOverviewService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZOverviewService& MZOverviewService::klass() {
  static MZOverviewService instance;
  return instance;
}

namespace {
constexpr PLTorvaneCachePolicy kStoredThenServer = PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply;
}

platform::Result<MZOverviewModel> MZOverviewService::dashboardFromReply(const nlohmann::json& reply) {
  auto model = platform::fromJson<MZOverviewModel>(PLServiceReply::at(reply, {"response"}));
  // The added context names the call in the error, which the handler below passes on for a server
  // reply.
  if (!model) return platform::Error(model.error()).addContext("shop dashboard");
  return model;
}

platform::Result<nlohmann::json> MZOverviewService::noticeFromReply(const nlohmann::json& reply) {
  return PLServiceReply::at(reply, {"response"});
}

std::shared_ptr<platform::HttpTask> MZOverviewService::getOverviewDataWithResult(
    std::function<void(DashboardAnswer)> result) {
  return klass().call<MZOverviewModel>(
      kDashboard, {{"fields", kDashboardFields}}, dashboardFromReply,
      {[result](platform::Result<MZOverviewModel> answer, PLReplyOrigin origin) {
         if (!result) return;
         // A stored reply that is missing or does not map is just no model yet.
         if (origin == PLReplyOrigin::Stored) {
           return result({answer ? std::optional(std::move(*answer)) : std::nullopt, true, std::nullopt});
         }
         if (answer) return result({std::move(*answer), false, std::nullopt});
         result({std::nullopt, false, answer.error()});
       },
       "shop dashboard"},
      kStoredThenServer);
}

std::shared_ptr<platform::HttpTask> MZOverviewService::getOverviewNoticeWithResult(std::function<void(NoticeAnswer)> result) {
  return klass().call<nlohmann::json>(
      kNotice, nlohmann::json::object(), noticeFromReply,
      {[result](platform::Result<nlohmann::json> answer, PLReplyOrigin origin) {
         if (!result) return;
         // Null and the empty object mean different things to the overview: it skips null and
         // leaves its banner as it is, while an empty object hides the banner.
         if (origin == PLReplyOrigin::Stored) return result({answer ? std::move(*answer) : nlohmann::json(), true, std::nullopt});
         // After a failure the banner's test for "is_show" must fail: an empty notice, not nothing.
         if (answer) return result({std::move(*answer), false, std::nullopt});
         result({nlohmann::json::object(), false, answer.error()});
       },
       "emergency notice"},
      kStoredThenServer);
}
