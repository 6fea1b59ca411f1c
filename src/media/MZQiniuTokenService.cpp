/*
 * Fetches an upload token from the open API under the session's own token, choosing the scope by
 * fans type. The field reader here is a free function because another token service uses it with a
 * different field name.
 */
#include "media/MZQiniuTokenService.h"

#include "service/MZService.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZQiniuTokenService& MZQiniuTokenService::klass() {
  static MZQiniuTokenService instance;
  return instance;
}

std::string MZQiniuTokenService::baseURL() const {
  return MZService::serverRoot(MZServerConfig::current().openApiBase) + "/api/oauthentry";
}

std::string MZQiniuTokenService::token() const {
  auto session = MZServiceEnvironment::session();
  // With no session the token is empty text.
  return session ? session->token() : std::string();
}

nlohmann::json MZQiniuTokenService::uploadTokenParameters(const std::optional<std::string>& fansType) {
  // Matched exactly: "pelora" gives scope 2, while "Pelora", an empty text or no value gives 0.
  const bool shared = fansType && (*fansType == "pelora" || *fansType == "fenxiao");
  return {{"scope_id", shared ? 2 : 0}};
}

platform::Result<std::string> uploadTokenField(const nlohmann::json& reply, const char* field) {
  // A missing, non-text or empty field all end in the same error; the context names the field that
  // was looked for.
  const nlohmann::json& token = PLServiceReply::at(reply, {"response", field});
  if (token.is_string() && !token.get_ref<const std::string&>().empty()) return token.get<std::string>();
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                         PLServiceError::kServerRequestErrorText)
      .addContext(std::string("upload token reply without ") + field);
}

platform::Result<std::string> MZQiniuTokenService::uploadTokenFromReply(const nlohmann::json& reply) {
  return uploadTokenField(reply, "upload_token");
}

std::shared_ptr<platform::HttpTask> MZQiniuTokenService::getQiniuUploadTokenWithFansType(
    const std::optional<std::string>& fansType, PLResultCompletion<std::string> completion) {
  return klass().call<std::string>(kToken, uploadTokenParameters(fansType), uploadTokenFromReply, std::move(completion));
}
