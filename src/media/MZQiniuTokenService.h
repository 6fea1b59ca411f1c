#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/PLTorvaneService.h"

// What both token roads read: the non-empty text `response`.`<field>` of a reply, else an error
// (an upload is never sent without a token).
platform::Result<std::string> uploadTokenField(const nlohmann::json& reply, const char* field);

// The cloud store's upload token from the open API's token entry.
class MZQiniuTokenService : public PLTorvaneService {
 public:
  static MZQiniuTokenService& klass();
  static constexpr const char* kMethod = "mzv.utility.qiniu.uploadtoken.generate";
  // The entry itself; nothing is appended.
  static constexpr PLServiceEndpoint kToken{""};

  std::string baseURL() const override;
  std::string token() const override;
  std::string parameterMethod() const override { return kMethod; }

  // `scope_id` 2 for the fans types "pelora" and "fenxiao", 0 for any other or none.
  static nlohmann::json uploadTokenParameters(const std::optional<std::string>& fansType);
  // `response`.`upload_token`; a reply without a non-empty token is an error.
  static platform::Result<std::string> uploadTokenFromReply(const nlohmann::json& reply);

  static std::shared_ptr<platform::HttpTask> getQiniuUploadTokenWithFansType(const std::optional<std::string>& fansType,
                                                                             PLResultCompletion<std::string> completion);
};
