/*
 * Sends the requests that invite admins into a conversation and release a customer. Both check
 * their optional arguments first, then go through the one shared instance and report only success
 * or failure, as the reply carries no value for the caller.
 */
#include "chat/MZChatInfoService.h"

#include "platform/foundation/UrlEncoding.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZChatInfoService& MZChatInfoService::klass() {
  static MZChatInfoService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZChatInfoService::joinCharToAddAdminListWithUid(
    const std::optional<std::string>& uid, const std::optional<std::string>& fansType, const std::optional<std::string>& mId,
    const std::optional<std::set<std::int64_t>>& adminList, PLResultCompletion<void> completion) {
  // Only absent arguments are refused; an empty text or an empty set goes through. The completion
  // runs before this function returns, and the null task means nothing was sent.
  if (!uid || !fansType || !mId || !adminList) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // The set makes the ids unique and ascending: 7, 3, 7 is sent as 3, 7.
  nlohmann::json admins = nlohmann::json::array();
  for (auto id : *adminList) admins.push_back(id);
  return klass().call<void>(
      kInvite, {{"uid", *uid}, {"fans_type", *fansType}, {"m_id", *mId}, {"admin_list", platform::formSet(admins)}},
      PLServiceReply::nothing, std::move(completion));
}

std::shared_ptr<platform::HttpTask> MZChatInfoService::releaseFansWithUid(const std::optional<std::string>& uid,
                                                                          const std::optional<std::string>& fansType,
                                                                          const std::optional<std::string>& mId,
                                                                          PLResultCompletion<void> completion) {
  // Refused in the same way as an invitation: error first, then a null task.
  if (!uid || !fansType || !mId) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<void>(kRelease, {{"uid", *uid}, {"fans_type", *fansType}, {"m_id", *mId}}, PLServiceReply::nothing,
                            std::move(completion));
}
