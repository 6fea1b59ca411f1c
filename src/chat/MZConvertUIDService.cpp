#include "chat/MZConvertUIDService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

platform::Error withoutUid() {
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kDownloadWithoutFile,
                         PLServiceError::kDownloadFailedText);
}

}  // namespace

MZConvertUIDService& MZConvertUIDService::klass() {
  static MZConvertUIDService instance;
  return instance;
}

std::optional<platform::Error> MZConvertUIDService::checkServerResponse(
    const PLServiceResponse& response, const std::shared_ptr<platform::HttpTask>& task) const {
  if (const nlohmann::json* reply = response.object(); reply && !reply->is_object()) return withoutUid();
  return MZBaseService::checkServerResponse(response, task);
}

platform::Result<std::string> MZConvertUIDService::uidFromReply(const nlohmann::json& reply) {
  const nlohmann::json& data = PLServiceReply::at(reply, {"data"});
  const nlohmann::json& uid = data.is_object() ? PLServiceReply::at(data, {"uid"}) : data;
  // The caller waits for this answer: a reply without the uid must still complete.
  if (!data.is_object() || !(uid.is_string() || uid.is_number())) return withoutUid();
  return uid.is_string() ? uid.get<std::string>() : uid.dump();
}

std::shared_ptr<platform::HttpTask> MZConvertUIDService::convertUidWithFansId(std::int64_t fansId,
                                                                              const std::optional<std::string>& fansType,
                                                                              PLResultCompletion<std::string> completion) {
  if (fansId == 0 || !fansType) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<std::string>(kConvert, {{"fans_id", fansId}, {"fans_type", *fansType}}, uidFromReply,
                                   std::move(completion));
}
