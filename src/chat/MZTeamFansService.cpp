#include "chat/MZTeamFansService.h"

#include "chat/MZChatServiceSupport.h"
#include "service/PLServiceError.h"

using MZChatServiceSupport::isEmpty;

MZTeamFansService& MZTeamFansService::klass() {
  static MZTeamFansService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZTeamFansService::getFansWithQueryString(const std::optional<std::string>& query,
                                                                              std::uint32_t offset, std::uint32_t limit,
                                                                              const std::optional<std::string>& fansType,
                                                                              SearchBlock completionBlock) {
  nlohmann::json parameters = {{"offset", offset}, {"limit", limit}};
  if (!isEmpty(fansType)) parameters["fans_type"] = *fansType;
  if (!isEmpty(query)) parameters["q"] = *query;
  return MZChatServiceSupport::get(klass(), "fans/search", parameters,
                                   [completionBlock](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
                                     if (!completionBlock) return;
                                     if (error) return completionBlock(nullptr, error);
                                     auto [found, mapError] =
                                         MZChatServiceSupport::map<MZUserListResponseModel>(reply ? *reply : nlohmann::json());
                                     completionBlock(found, mapError);
                                   });
}

std::shared_ptr<platform::HttpTask> MZTeamFansService::deleteWaitFansWithUid(const std::optional<std::string>& uid,
                                                                             const std::optional<std::string>& fansType,
                                                                             const std::optional<std::string>& mId,
                                                                             ErrorBlock result) {
  if (!uid || !fansType || !mId) {
    if (result) result(PLServiceError::argumentError());
    return nullptr;
  }
  return MZChatServiceSupport::get(klass(), "wait/fans/delete", {{"uid", *uid}, {"fans_type", *fansType}, {"m_id", *mId}},
                                   [result](const nlohmann::json*, const std::optional<platform::Error>& error) {
                                     if (result) result(error);
                                   });
}

std::shared_ptr<platform::HttpTask> MZTeamFansService::getWaitFansListWithLimit(const std::optional<std::int32_t>& limit,
                                                                                const std::optional<std::int32_t>& offset,
                                                                                WaitListBlock result) {
  if (!limit || !offset) {
    if (result) result(0, nullptr, PLServiceError::argumentError());
    return nullptr;
  }
  return MZChatServiceSupport::get(
      klass(), "wait/fans/list", {{"limit", std::to_string(*limit)}, {"offset", std::to_string(*offset)}},
      [result](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
        if (!result) return;
        if (error) return result(0, nullptr, error);
        nlohmann::json data;
        if (reply && reply->is_object()) data = reply->value("data", nlohmann::json());
        std::int32_t count = 0;
        if (data.is_object()) {
          if (auto it = data.find("count"); it != data.end()) {
            if (auto n = PLServiceError::integerValue(*it); n && *n >= INT32_MIN && *n <= INT32_MAX) count = static_cast<std::int32_t>(*n);
          }
        }
        auto [list, mapError] = MZChatServiceSupport::map<MZUserMessageList>(data);
        result(count, list, mapError);
      });
}
