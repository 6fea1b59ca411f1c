#pragma once

#include "media/MZQiniuTokenService.h"
#include "service/MZAPIEntryService.h"

// The shop's private upload token from the gateway's signed entry; a token error here forces the
// logout like any gateway call.
class MZPeLoraUploadTokenService : public MZAPIEntryService {
 public:
  static MZPeLoraUploadTokenService& klass();
  static constexpr PLServiceEndpoint kToken{"mzvpartner.account.team.uploadtoken/1.0.0/get"};

  // The signed parameters over `env` "online" and the chosen shop's `mzv_id`.
  static nlohmann::json uploadTokenParameters(const std::optional<std::string>& teamId);
  // `response`.`token`; a reply without a non-empty token is an error.
  static platform::Result<std::string> uploadTokenFromReply(const nlohmann::json& reply);

  static std::shared_ptr<platform::HttpTask> getUploadTokenWithBlock(PLResultCompletion<std::string> completion);
};
