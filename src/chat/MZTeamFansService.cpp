/*
 * Sends the customer search and the two waiting-list requests, and turns their replies into typed
 * results for the caller's completion. The static methods check their arguments, build the
 * parameters and pass them with a reply reader to the one shared service object. A call that lacks
 * a needed argument ends through its completion without a request. The returned task is the
 * caller's handle on a request that was made.
 */
#include "chat/MZTeamFansService.h"

#include "chat/MZChatServiceSupport.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

using MZChatServiceSupport::isEmpty;

// The object is created on first use and lives until the program ends; C++ makes that creation
// happen once even when threads race.
MZTeamFansService& MZTeamFansService::klass() {
  static MZTeamFansService instance;
  return instance;
}

platform::Result<MZWaitFansPage> MZTeamFansService::waitingFromReply(const nlohmann::json& reply) {
  const nlohmann::json& data = PLServiceReply::at(reply, {"data"});
  MZWaitFansPage page;
  const nlohmann::json& count = PLServiceReply::at(data, {"count"});
  if (!count.is_null()) {
    // The range is checked before narrowing: a count of 3000000000 exceeds 2147483647, so
    // page.count keeps its 0 instead of a wrapped number, and the list is still read.
    if (auto n = PLServiceError::integerValue(count); n && *n >= INT32_MIN && *n <= INT32_MAX) {
      page.count = static_cast<std::int32_t>(*n);
    }
  }
  MZ_TRY(page.list, MZChatServiceSupport::conversationPage(data, "waiting list"));
  return page;
}

std::shared_ptr<platform::HttpTask> MZTeamFansService::getFansWithQueryString(
    const std::optional<std::string>& query, std::uint32_t offset, std::uint32_t limit,
    const std::optional<std::string>& fansType, PLResultCompletion<MZUserListResponseModel> completion) {
  // The filters below are added only when they hold text, so an empty search box sends just offset
  // and limit.
  nlohmann::json parameters = {{"offset", offset}, {"limit", limit}};
  if (!isEmpty(fansType)) parameters["fans_type"] = *fansType;
  if (!isEmpty(query)) parameters["q"] = *query;
  return klass().call<MZUserListResponseModel>(
      kSearch, parameters,
      [](const nlohmann::json& reply) { return PLServiceReply::model<MZUserListResponseModel>(reply, "customer search"); },
      std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZTeamFansService::deleteWaitFansWithUid(const std::optional<std::string>& uid,
                                                                             const std::optional<std::string>& fansType,
                                                                             const std::optional<std::string>& mId,
                                                                             PLResultCompletion<void> completion) {
  // Only absent values are refused; an empty string passes and is sent. The completion runs before
  // this method returns, so callers must be ready for it before they have the task, which is null
  // here.
  if (!uid || !fansType || !mId) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<void>(kDeleteWaiting, {{"uid", *uid}, {"fans_type", *fansType}, {"m_id", *mId}},
                            PLServiceReply::nothing, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZTeamFansService::getWaitFansListWithLimit(const std::optional<std::int32_t>& limit,
                                                                                const std::optional<std::int32_t>& offset,
                                                                                PLResultCompletion<MZWaitFansPage> completion) {
  // Zero counts as given, so offset 0 asks for the first page.
  if (!limit || !offset) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // Both numbers go out as text, 20 as "20", unlike the search above, which passes them as JSON
  // numbers.
  return klass().call<MZWaitFansPage>(kWaitingList,
                                      {{"limit", std::to_string(*limit)}, {"offset", std::to_string(*offset)}},
                                      waitingFromReply, std::move(completion));
}
