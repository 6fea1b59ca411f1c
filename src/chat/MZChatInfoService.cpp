#include "chat/MZChatInfoService.h"

#include "platform/foundation/UrlEncoding.h"

#include <algorithm>
#include <vector>

#include "chat/MZChatServiceSupport.h"
#include "platform/foundation/UrlEncoding.h"
#include "service/PLServiceError.h"

MZChatInfoService& MZChatInfoService::klass() {
  static MZChatInfoService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZChatInfoService::joinCharToAddAdminListWithUid(
    const std::optional<std::string>& uid, const std::optional<std::string>& fansType, const std::optional<std::string>& mId,
    const std::optional<std::set<std::int64_t>>& adminList, ErrorBlock resultBlock) {
  if (!uid || !fansType || !mId || !adminList) {
    if (resultBlock) resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  nlohmann::json admins = nlohmann::json::array();
  for (auto id : *adminList) admins.push_back(id);
  return MZChatServiceSupport::get(klass(), "receive/fans",
                                   {{"uid", *uid}, {"fans_type", *fansType}, {"m_id", *mId},
                                    {"admin_list", platform::formSet(admins)}},
                                   [resultBlock](const nlohmann::json*, const std::optional<platform::Error>& error) {
                                     if (resultBlock) resultBlock(error);
                                   });
}

std::shared_ptr<platform::HttpTask> MZChatInfoService::releaseFansWithUid(const std::optional<std::string>& uid,
                                                                          const std::optional<std::string>& fansType,
                                                                          const std::optional<std::string>& mId,
                                                                          ErrorBlock resultBlock) {
  if (!uid || !fansType || !mId) {
    if (resultBlock) resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  return MZChatServiceSupport::get(klass(), "fans/release", {{"uid", *uid}, {"fans_type", *fansType}, {"m_id", *mId}},
                                   [resultBlock](const nlohmann::json*, const std::optional<platform::Error>& error) {
                                     if (resultBlock) resultBlock(error);
                                   });
}
