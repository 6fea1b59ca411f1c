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
  using TokensCompletion = PLResultCompletion<PLLoginDataModel>;
  static constexpr PLServiceEndpoint kGet{"/1.0.0/get"};
  static constexpr PLServiceEndpoint kRefresh{"/1.0.0/refresh"};

  static PLLoginService& klass();

  static void setClientID(const std::string& clientId, const std::string& clientSecret, const std::string& deviceId);
  static void setClientID(const std::string& clientId, const std::string& clientSecret);

  static std::shared_ptr<platform::HttpTask> loginWithUserName(const std::string& userName, const std::string& password,
                                                               TokensCompletion completion);
  static std::shared_ptr<platform::HttpTask> loginWithUserName(const std::string& userName, const std::string& password,
                                                               const std::string& clientID,
                                                               const std::string& clientSecret,
                                                               TokensCompletion completion);
  static std::shared_ptr<platform::HttpTask> refreshAccessTokenWithResultBlock(TokensCompletion completion);
  static std::shared_ptr<platform::HttpTask> refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                                TokensCompletion completion);
  static std::shared_ptr<platform::HttpTask> refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                                const std::string& clientID,
                                                                                const std::string& clientSecret,
                                                                                TokensCompletion completion);
  // The answer is the push withdrawal's whole reply; the tokens go whatever it is.
  static std::shared_ptr<platform::HttpTask> logoutWithRemoveTokenWithResultBlock(
      PLResultCompletion<nlohmann::json> completion);
  static bool checkClientIDAndSecretIfIsEmpty();
  // Kept for callers of the library; it sends nothing and drops the completion.
  static void limitTokenToLoginSingleCaseWithAccessToken(const std::string& accessToken,
                                                         const TokensCompletion& completion);
  // The token reply; it has no "response" wrapper.
  static platform::Result<PLLoginDataModel> tokensFromReply(const nlohmann::json& reply);

  // Token replies have no "response" wrapper: only an "error_response" fails them.
  std::optional<platform::Error> checkServerResponse(const PLServiceResponse& response,
                                                     const std::shared_ptr<platform::HttpTask>& task) const override;

 private:
  std::shared_ptr<platform::HttpTask> requestTokens(const nlohmann::json& parameters, const PLServiceEndpoint& endpoint,
                                                    TokensCompletion completion) const;
};
