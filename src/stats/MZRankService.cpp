/*
 * Sends the four ranking queries and hands back their answers marked as stored or fresh. The
 * public calls differ in endpoint, parameters and reply reader, and share one helper that runs the
 * call and converts the outcome. The helper treats the two sources differently: trouble with a
 * stored reply becomes a miss, while trouble with the server reaches the caller as an error. A
 * caller is thus expected to try the cache first and ask the server when the value is empty.
 */
#include "stats/MZRankService.h"


#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLTorvaneCache.h"
#include "stats/MZStatisticService.h"

namespace {

template <class T>
using Completion = PLResultCompletion<MZRankAnswer<T>>;

// Runs the call with the pair's policy and turns the typed answer into the ranking answer: a
// cache-only read that finds nothing usable is a miss, {nothing, from the cache}.
template <class T>
MZRankService::Task fetch(const PLServiceEndpoint& endpoint, const nlohmann::json& parameters, bool fromServer,
                          PLReplyMapper<std::optional<T>> mapper, Completion<T> result,
                          std::function<bool(const T&)> usableStored = nullptr) {
  // Wraps the caller's completion, which is copied into the lambda along with the source flag and
  // the check, so the answer can arrive after this function has returned.
  PLResultCompletion<std::optional<T>> done{
      [result, fromServer, usableStored](platform::Result<std::optional<T>> got) {
        if (!fromServer) {
          if (!got) {
            // Nothing fresh is stored, or what is stored does not read: the server is asked.
            if (got.error().code != PLServiceError::kNoStoredReply)
              platform::logWarning("ranking: a stored reply does not read: " + got.error().message);
            return result(MZRankAnswer<T>{std::nullopt, true});
          }
          // The check runs only on a stored value that is present. An absent one falls through to
          // the next line and gives the same {nothing, true}.
          if (*got && usableStored && !usableStored(**got)) return result(MZRankAnswer<T>{std::nullopt, true});
          return result(MZRankAnswer<T>{std::move(*got), true});
        }
        // From the server the error is passed on, and usableStored is not consulted.
        if (!got) return result(std::move(got).error());
        result(MZRankAnswer<T>{std::move(*got), false});
      },
      "ranking call"};
  return MZRankService::klass().call<std::optional<T>>(endpoint, parameters, std::move(mapper), std::move(done),
                                                       MZStatisticService::policy(fromServer));
}

// Takes the completion by reference because it is called here only on refusal; otherwise the
// caller still has to move it into fetch. On refusal the completion runs before the public call
// returns its null task.
template <class T>
bool refuseEmpty(const std::string& interval, Completion<T>& result) {
  if (!interval.empty()) return false;
  result(PLServiceError::argumentError());
  return true;
}

}  // namespace

MZRankService& MZRankService::klass() {
  // Built on first use and kept for the life of the program.
  static MZRankService instance;
  return instance;
}

double MZRankService::cacheExpirationTime(const PLTorvaneCache& record) const {
  const auto created = record.creationDate();
  // A record without a creation date gets a lifetime of 0. One created at 10:45 gets 900 seconds,
  // up to 11:00.
  return created ? MZStatisticService::secondsToNextHour(*created) : 0;
}

MZRankService::Task MZRankService::getPageBrowseRankFromServer(bool fromServer, const std::string& interval,
                                                               PLResultCompletion<MZRankAnswer<std::string>> result) {
  if (refuseEmpty(interval, result)) return nullptr;
  // The same method and parameters as the statistics service's page call: one stored reply.
  return fetch<std::string>(kPage, {{"interval", interval}}, fromServer,
                            [](const nlohmann::json& reply) { return MZRankReplies::textFromReply(reply, "type_list"); },
                            std::move(result));
}

MZRankService::Task MZRankService::getRegionRankFromServer(bool fromServer, const std::string& interval,
                                                           PLResultCompletion<MZRankAnswer<std::string>> result) {
  // The region list is read as text, like the page list, but from its own key.
  if (refuseEmpty(interval, result)) return nullptr;
  return fetch<std::string>(kRegion, {{"interval", interval}}, fromServer,
                            [](const nlohmann::json& reply) { return MZRankReplies::textFromReply(reply, "region_list"); },
                            std::move(result));
}

MZRankService::Task MZRankService::getProductRankFromServer(bool fromServer, const std::string& interval,
                                                            PLResultCompletion<MZRankAnswer<MZProductRankModel>> result) {
  if (refuseEmpty(interval, result)) return nullptr;
  return fetch<MZProductRankModel>(
      kGoods, {{"interval", interval}}, fromServer, MZRankReplies::productsFromReply, std::move(result),
      [](const MZProductRankModel& m) { return m.buy_sort && m.expose_sort && m.view_sort; });
}

MZRankService::Task MZRankService::getEveryDayFlowRankFromServer(bool fromServer, std::int64_t page,
                                                                 PLResultCompletion<MZRankAnswer<std::vector<Row>>> result) {
  // No check is given for stored pages, so a stored empty list is an answer and not a miss. The
  // page number is one of the parameters.
  return fetch<std::vector<Row>>(kDaily, {{"page_no", page}, {"page_size", kDailyPageSize}}, fromServer, MZRankReplies::dailyFromReply,
                                 std::move(result));
}
