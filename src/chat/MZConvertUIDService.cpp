#include "chat/MZConvertUIDService.h"

#include "chat/MZChatServiceSupport.h"
#include "service/PLServiceError.h"

MZConvertUIDService& MZConvertUIDService::klass() {
  static MZConvertUIDService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZConvertUIDService::convertUidWithFansId(std::int64_t fansId,
                                                                              const std::optional<std::string>& fansType,
                                                                              UidBlock resultBlock) {
  if (fansId == 0 || !fansType) {
    if (resultBlock) resultBlock(std::string(), PLServiceError::argumentError());
    return nullptr;
  }
  return MZChatServiceSupport::get(
      klass(), "get/fans/uid", {{"fans_id", fansId}, {"fans_type", *fansType}},
      [resultBlock](const nlohmann::json* reply, const std::optional<platform::Error>& error) {
        if (!resultBlock) return;
        const platform::Error withoutUid(platform::Error::kURLDomain, PLServiceError::kDownloadWithoutFile,
                                         PLServiceError::kDownloadFailedText);
        // A reply that is no object at all carries no uid, whatever the reply check called it.
        if (reply && !reply->is_object()) return resultBlock(std::string(), withoutUid);
        if (error) return resultBlock(std::string(), error);
        const nlohmann::json* uid = nullptr;
        if (reply && reply->is_object()) {
          auto data = reply->find("data");
          if (data != reply->end() && data->is_object()) {
            if (auto it = data->find("uid"); it != data->end() && (it->is_string() || it->is_number())) uid = &*it;
          }
        }
        // The caller waits for this answer: a reply without the uid must still complete.
        if (!uid) return resultBlock(std::string(), withoutUid);
        resultBlock(uid->is_string() ? uid->get<std::string>() : uid->dump(), std::nullopt);
      });
}
