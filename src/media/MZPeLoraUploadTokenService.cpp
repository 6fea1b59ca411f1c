#include "media/MZPeLoraUploadTokenService.h"

#include "service/MZServiceEnvironment.h"

MZPeLoraUploadTokenService& MZPeLoraUploadTokenService::klass() {
  static MZPeLoraUploadTokenService instance;
  return instance;
}

nlohmann::json MZPeLoraUploadTokenService::uploadTokenParameters(const std::optional<std::string>& teamId) {
  nlohmann::json parameters = {{"env", "online"}};
  if (teamId) parameters["mzv_id"] = *teamId;
  return buildParam(parameters);
}

platform::Result<std::string> MZPeLoraUploadTokenService::uploadTokenFromReply(const nlohmann::json& reply) {
  return uploadTokenField(reply, "token");
}

std::shared_ptr<platform::HttpTask> MZPeLoraUploadTokenService::getUploadTokenWithBlock(
    MZUploadTokenBlock completionBlock) {
  auto session = MZServiceEnvironment::session();
  return klass().startDataTaskWithParameters(uploadTokenParameters(session ? session->teamId() : std::nullopt), kPath,
                                             PLCachePolicy::kNetworkOnly,
                                             uploadTokenCompletion(&uploadTokenFromReply, std::move(completionBlock)));
}
