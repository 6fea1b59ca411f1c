/*
 * Asks the gateway for the upload token of the session's team and reads it with the field reader
 * shared with the other token service.
 */
#include "media/MZPeLoraUploadTokenService.h"

#include "service/MZServiceEnvironment.h"

MZPeLoraUploadTokenService& MZPeLoraUploadTokenService::klass() {
  static MZPeLoraUploadTokenService instance;
  return instance;
}

nlohmann::json MZPeLoraUploadTokenService::uploadTokenParameters(const std::optional<std::string>& teamId) {
  nlohmann::json parameters = {{"env", "online"}};
  // Without a team the key is left out, not sent as null.
  if (teamId) parameters["mzv_id"] = *teamId;
  return buildParam(parameters);
}

platform::Result<std::string> MZPeLoraUploadTokenService::uploadTokenFromReply(const nlohmann::json& reply) {
  return uploadTokenField(reply, "token");
}

std::shared_ptr<platform::HttpTask> MZPeLoraUploadTokenService::getUploadTokenWithBlock(
    PLResultCompletion<std::string> completion) {
  // The session may be absent; the request is then made without a team.
  auto session = MZServiceEnvironment::session();
  return klass().call<std::string>(kToken, uploadTokenParameters(session ? session->teamId() : std::nullopt),
                                   uploadTokenFromReply, std::move(completion));
}
