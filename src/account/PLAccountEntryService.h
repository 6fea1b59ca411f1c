#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/PLBaseAccountService.h"

// The gateway's signed entry: no token; every call's parameters are signed with the application's
// id and secret (buildParam), which the application's own signed services use as well.
class PLAccountEntryService : public PLBaseAccountService {
 public:
  static PLAccountEntryService& klass();

  std::string baseURL() const override;
  bool needsToken() const override { return false; }

  // Each is taken only when present and not empty.
  static void setAppId(const std::optional<std::string>& appId, const std::optional<std::string>& appSecret);
  // The parameters plus timestamp, format, sign_method, app_id, v and the MD5 "sign" over them all.
  static nlohmann::json buildParam(const nlohmann::json& parameters);
  // Keeps the id and secret for later calls, then signs.
  static nlohmann::json buildParam(const nlohmann::json& parameters, const std::optional<std::string>& appId,
                                   const std::optional<std::string>& appSecret);
  // The text a parameter value contributes to the signature: numbers in decimal, text as it is.
  static std::string signatureText(const nlohmann::json& value);
};
