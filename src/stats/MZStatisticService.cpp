/*
 * Turns calls for the statistics gateway's charts into requests whose replies arrive as dashboard
 * models, and works out how long a stored reply may be used. The interval getters and the fan info
 * getter pass through dashboard(), which checks the interval, picks the cache policy and names
 * dashboardFromReply as the reader. The fund summary goes straight to the shared instance with a
 * reader of its own and no policy. Both readers take the model from the reply's `response` member.
 * Cache life is reckoned from the reply's creation time, with a formatter that all callers share
 * under a lock.
 */
#include "stats/MZStatisticService.h"

#include <charconv>
#include <mutex>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"
#include "service/PLTorvaneCache.h"

// The instance is made on the first call, and the language makes that first construction
// thread-safe. The static getters all send through it.
MZStatisticService& MZStatisticService::klass() {
  static MZStatisticService instance;
  return instance;
}

PLTorvaneCachePolicy MZStatisticService::policy(bool fromServer) {
  return fromServer ? PLCachePolicy::kStoreReply : PLCachePolicy::kDeliverUnexpiredStored | PLCachePolicy::kNoNetwork;
}

// Formats the time as minutes and seconds and subtracts them from one hour. A reply created at
// 10:47:30 gives "47:30", so 3600 - 2820 - 30 = 750 seconds; one created exactly on the hour gets
// the full 3600. A failure returns 0, which leaves the reply no life at all.
double MZStatisticService::secondsToNextHour(platform::TimePoint created) {
  // Minutes and seconds in the device's zone: a zone whose offset is not whole hours moves the hour.
  static std::mutex mutex;
  static std::shared_ptr<platform::DateFormatter> formatter;
  // Held until the return, so the shared formatter can be neither replaced nor used by another
  // thread while this one formats.
  std::lock_guard lock(mutex);
  const auto zone = platform::TimeZones::current();
  // The formatter is kept between calls and rebuilt only when the device's zone has changed since
  // it was made.
  if (!formatter || formatter->timeZone() != zone) {
    auto made = platform::DateFormatter::make("mm:ss", zone);
    if (!made) {
      platform::logError("statistics cache life: " + made.error().message);
      // The old formatter, if there was one, stays in place; its zone still differs, so the next
      // call tries again.
      return 0;
    }
    formatter = *made;
  }
  const auto text = formatter->format(created);
  int minute = 0, second = 0;
  // The length is tested first because the reads below use fixed places: minutes at 0 and 1, the
  // colon at 2, seconds at 3 and 4.
  if (text.size() != 5 || std::from_chars(text.data(), text.data() + 2, minute).ec != std::errc() ||
      std::from_chars(text.data() + 3, text.data() + 5, second).ec != std::errc()) {
    return 0;
  }
  return 3600.0 - 60.0 * minute - second;
}

double MZStatisticService::cacheExpirationTime(const PLTorvaneCache& record) const {
  // A stored reply without a date cannot be placed in an hour: it is not fresh.
  const auto created = record.creationDate();
  return created ? secondsToNextHour(*created) : 0;
}

template <class D>
platform::Result<D> MZStatisticService::dashboardFromReply(const nlohmann::json& reply) {
  // MZDashboardFromResponse maps the fields and also reads the point text for models that have
  // one, so the model is ready to draw here.
  auto model = MZDashboardFromResponse<D>(PLServiceReply::at(reply, {"response"}));
  if (!model) return platform::Error(model.error()).addContext("statistics dashboard");
  return model;
}

// Has three outcomes: a summary, an empty optional when `response` is no object, and an error when
// it is an object that does not map.
platform::Result<std::optional<MZFundSummaryModel>> MZStatisticService::fundSummaryFromReply(const nlohmann::json& reply) {
  const auto& response = PLServiceReply::at(reply, {"response"});
  if (!response.is_object()) return std::optional<MZFundSummaryModel>();
  auto summary = platform::fromJson<MZFundSummaryModel>(response);
  if (!summary) return platform::Error(summary.error()).addContext("fund summary");
  return std::optional<MZFundSummaryModel>(std::move(*summary));
}

// An absent interval and an empty one differ: std::nullopt sends no `interval` parameter, while an
// empty string ends the call with an error.
template <class D>
MZStatisticService::Task MZStatisticService::dashboard(const PLServiceEndpoint& endpoint,
                                                       const std::optional<std::string>& interval, bool fromServer,
                                                       PLResultCompletion<D> completion) {
  nlohmann::json parameters = nlohmann::json::object();
  if (interval) {
    if (interval->empty()) {
      // The completion runs before this function returns, and the caller gets a null task, so
      // there is nothing to cancel.
      completion(PLServiceError::argumentError());
      return nullptr;
    }
    parameters["interval"] = *interval;
  }
  return klass().call<D>(endpoint, parameters, dashboardFromReply<D>, std::move(completion), policy(fromServer));
}

// The model type is deduced from the completion, so the endpoint and the completion's type have to
// be changed together.
MZStatisticService::Task MZStatisticService::getOrderDashboardByInterval(const std::string& interval, bool fromServer,
                                                                         PLResultCompletion<MZOrderDashboardModel> completion) {
  return dashboard(kOrderDetail, interval, fromServer, std::move(completion));
}

MZStatisticService::Task MZStatisticService::getInteractionDashboardByInterval(
    const std::string& interval, bool fromServer, PLResultCompletion<MZInteractionDashboardModel> completion) {
  return dashboard(kInteractionDetail, interval, fromServer, std::move(completion));
}

MZStatisticService::Task MZStatisticService::getFlowDashboardByInterval(const std::string& interval, bool fromServer,
                                                                        PLResultCompletion<MZFlowDashboardModel> completion) {
  return dashboard(kFlowDetail, interval, fromServer, std::move(completion));
}

MZStatisticService::Task MZStatisticService::getFlowPageByInterval(const std::string& interval, bool fromServer,
                                                                   PLResultCompletion<MZFlowPageDashboardModel> completion) {
  return dashboard(kFlowPage, interval, fromServer, std::move(completion));
}

// Shares its model with getFlowPageByInterval; only the endpoint tells the two pies apart.
MZStatisticService::Task MZStatisticService::getFlowVisitByInterval(const std::string& interval, bool fromServer,
                                                                    PLResultCompletion<MZFlowPageDashboardModel> completion) {
  return dashboard(kFlowSource, interval, fromServer, std::move(completion));
}

MZStatisticService::Task MZStatisticService::getFansDetailByInterval(const std::string& interval, bool fromServer,
                                                                     PLResultCompletion<MZFanDashboardModel> completion) {
  return dashboard(kFansDetail, interval, fromServer, std::move(completion));
}

// Fan info covers no period, so it passes std::nullopt and skips the interval check.
MZStatisticService::Task MZStatisticService::getFansInfoFromServer(bool fromServer,
                                                                   PLResultCompletion<MZFanInfoModel> completion) {
  return dashboard(kFansInfo, std::nullopt, fromServer, std::move(completion));
}

MZStatisticService::Task MZStatisticService::getFundDetailByInterval(const std::string& interval, bool fromServer,
                                                                     PLResultCompletion<MZFundDetailModel> completion) {
  return dashboard(kFundDetail, interval, fromServer, std::move(completion));
}

MZStatisticService::Task MZStatisticService::getFundSummaryWithBlock(
    PLResultCompletion<std::optional<MZFundSummaryModel>> completion) {
  return klass().call<std::optional<MZFundSummaryModel>>(kFundSummary, nlohmann::json::object(), fundSummaryFromReply,
                                                         std::move(completion));
}

// The template's body is in this source file, so other sources can link only against the models
// instantiated here. A new dashboard model that is read elsewhere needs its own line.
template platform::Result<MZOrderDashboardModel> MZStatisticService::dashboardFromReply(const nlohmann::json&);
template platform::Result<MZInteractionDashboardModel> MZStatisticService::dashboardFromReply(const nlohmann::json&);
template platform::Result<MZFlowDashboardModel> MZStatisticService::dashboardFromReply(const nlohmann::json&);
template platform::Result<MZFlowPageDashboardModel> MZStatisticService::dashboardFromReply(const nlohmann::json&);
template platform::Result<MZFanDashboardModel> MZStatisticService::dashboardFromReply(const nlohmann::json&);
template platform::Result<MZFanInfoModel> MZStatisticService::dashboardFromReply(const nlohmann::json&);
template platform::Result<MZFundDetailModel> MZStatisticService::dashboardFromReply(const nlohmann::json&);
