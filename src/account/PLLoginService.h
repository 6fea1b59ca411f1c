#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/PLAccountOauthService.h"
#include "account/PLAccountResult.h"
#include "account/PLLoginDataModel.h"

// Tokens from the OAuth endpoint by password or by refresh token; both are in the keychain before
// a success is reported. Logout withdraws the push token, then deletes both tokens.
class PLLoginService : public PLAccountOauthService {
 public:
  using ResultBlock = PLResultBlock<PLLoginDataModel>;

  static PLLoginService& klass();

  static void setClientID(const std::string& clientId, const std::string& clientSecret, const std::string& deviceId);
  static void setClientID(const std::string& clientId, const std::string& clientSecret);

  static std::shared_ptr<platform::HttpTask> loginWithUserName(const std::string& userName, const std::string& password,
                                                               ResultBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> loginWithUserName(const std::string& userName, const std::string& password,
                                                               const std::string& clientID,
                                                               const std::string& clientSecret,
                                                               ResultBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> refreshAccessTokenWithResultBlock(ResultBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                                ResultBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                                const std::string& clientID,
                                                                                const std::string& clientSecret,
                                                                                ResultBlock resultBlock);
  static std::shared_ptr<platform::HttpTask> logoutWithRemoveTokenWithResultBlock(PLJsonResultBlock resultBlock);
  static bool checkClientIDAndSecretIfIsEmpty();
  // Kept for callers of the library; it sends nothing.
  static void limitTokenToLoginSingleCaseWithAccessToken(const std::string& accessToken, ResultBlock resultBlock);

  // Token replies have no "response" wrapper: only an "error_response" fails them.
  std::optional<platform::Error> checkServerResponse(const PLServiceResponse& response,
                                                     const std::shared_ptr<platform::HttpTask>& task) const override;

 private:
  std::shared_ptr<platform::HttpTask> requestTokens(const nlohmann::json& parameters, const std::string& apiPath,
                                                    ResultBlock resultBlock) const;
};
