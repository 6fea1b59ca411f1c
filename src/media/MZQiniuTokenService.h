#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/PLTorvaneService.h"

using MZUploadTokenBlock =
    std::function<void(const std::optional<std::string>& token, const std::optional<platform::Error>& error)>;

// The two token roads: the non-empty text `response`.`<field>` of a reply, else an error (an upload
// is never sent without a token); and the service completion that maps a reply onto the block.
platform::Result<std::string> uploadTokenField(const nlohmann::json& reply, const char* field);
PLServiceCompletion uploadTokenCompletion(platform::Result<std::string> (*mapper)(const nlohmann::json&),
                                          MZUploadTokenBlock block);

// The cloud store's upload token from the open API's token entry.
class MZQiniuTokenService : public PLTorvaneService {
 public:
  static MZQiniuTokenService& klass();
  static constexpr const char* kMethod = "mzv.utility.qiniu.uploadtoken.generate";
  // The entry itself; nothing is appended.
  static constexpr const char* kPath = "";

  std::string baseURL() const override;
  std::string token() const override;
  std::string parameterMethod() const override { return kMethod; }

  // `scope_id` 2 for the fans types "pelora" and "fenxiao", 0 for any other or none.
  static nlohmann::json uploadTokenParameters(const std::optional<std::string>& fansType);
  // `response`.`upload_token`; a reply without a non-empty token is an error.
  static platform::Result<std::string> uploadTokenFromReply(const nlohmann::json& reply);

  static std::shared_ptr<platform::HttpTask> getQiniuUploadTokenWithFansType(const std::optional<std::string>& fansType,
                                                                             MZUploadTokenBlock completionBlock);
};
