#include "media/MZQiniuTokenService.h"

#include "service/MZService.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"

MZQiniuTokenService& MZQiniuTokenService::klass() {
  static MZQiniuTokenService instance;
  return instance;
}

std::string MZQiniuTokenService::baseURL() const {
  return MZService::serverRoot(MZServerConfig::current().openApiBase) + "/api/oauthentry";
}

std::string MZQiniuTokenService::token() const {
  auto session = MZServiceEnvironment::session();
  return session ? session->token() : std::string();
}

nlohmann::json MZQiniuTokenService::uploadTokenParameters(const std::optional<std::string>& fansType) {
  const bool shared = fansType && (*fansType == "pelora" || *fansType == "fenxiao");
  return {{"scope_id", shared ? 2 : 0}};
}

platform::Result<std::string> uploadTokenField(const nlohmann::json& reply, const char* field) {
  if (reply.is_object()) {
    auto response = reply.find("response");
    if (response != reply.end() && response->is_object()) {
      auto token = response->find(field);
      if (token != response->end() && token->is_string() && !token->get_ref<const std::string&>().empty()) {
        return token->get<std::string>();
      }
    }
  }
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                         PLServiceError::kServerRequestErrorText)
      .addContext(std::string("upload token reply without ") + field);
}

PLServiceCompletion uploadTokenCompletion(platform::Result<std::string> (*mapper)(const nlohmann::json&),
                                          MZUploadTokenBlock block) {
  return [mapper, block = std::move(block)](const auto&, const PLServiceResponse& response,
                                            const std::optional<platform::Error>& error) {
    if (!block) return;
    if (error) return block(std::nullopt, error);
    auto token = mapper(response.object() ? *response.object() : nlohmann::json());
    if (!token) return block(std::nullopt, token.error());
    block(*token, std::nullopt);
  };
}

platform::Result<std::string> MZQiniuTokenService::uploadTokenFromReply(const nlohmann::json& reply) {
  return uploadTokenField(reply, "upload_token");
}

std::shared_ptr<platform::HttpTask> MZQiniuTokenService::getQiniuUploadTokenWithFansType(
    const std::optional<std::string>& fansType, MZUploadTokenBlock completionBlock) {
  return klass().startDataTaskWithParameters(uploadTokenParameters(fansType), kPath, PLCachePolicy::kNetworkOnly,
                                             uploadTokenCompletion(&uploadTokenFromReply, std::move(completionBlock)));
}
