/*
 * Obtains tokens by password or refresh token, stores them, and removes them at logout. The short
 * forms fill in the shared client values and pass to the long forms, which check arguments, build
 * the parameters and go through requestTokens. There a storing step is put in front of the
 * caller's completion. Client values must be set before a short form is used, or it is refused
 * without a request.
 */
#include "account/PLLoginService.h"

#include "account/PLPushRegisterService.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

// Requests go through an instance of this very class, so that the virtual checkServerResponse and
// the token endpoint's baseURL apply to them.
PLLoginService& PLLoginService::klass() {
  static PLLoginService instance;
  return instance;
}

void PLLoginService::setClientID(const std::string& clientId, const std::string& clientSecret,
                                 const std::string& deviceId) {
  setClientValues(clientId, clientSecret);
  setDeviceIdValue(deviceId);
}

// Leaves a device id set earlier in place, and it goes on being sent.
void PLLoginService::setClientID(const std::string& clientId, const std::string& clientSecret) {
  setClientValues(clientId, clientSecret);
}

// True means that a client id is set; the secret is not looked at.
bool PLLoginService::checkClientIDAndSecretIfIsEmpty() { return !clientId().empty(); }

void PLLoginService::limitTokenToLoginSingleCaseWithAccessToken(const std::string&, const TokensCompletion& completion) {
  completion.abandon();
}

// An empty optional means that no refusal was found, not that the tokens are there: a reply that
// is no JSON object also passes here, and tokensFromReply has to make the model. The presence of
// "error_response" decides, whatever it holds, so even a null there ends in an error.
std::optional<platform::Error> PLLoginService::checkServerResponse(const PLServiceResponse& response,
                                                                   const std::shared_ptr<platform::HttpTask>&) const {
  const nlohmann::json* reply = response.object();
  if (!reply || !reply->is_object()) return std::nullopt;
  auto inner = reply->find("error_response");
  if (inner == reply->end()) return std::nullopt;
  if (auto error = PLServiceError::errorWithResponse(*reply)) return error;
  // An error reply that names no code is still a refusal, never a success.
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                         PLServiceError::kServerRequestErrorText);
}

platform::Result<PLLoginDataModel> PLLoginService::tokensFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<PLLoginDataModel>(reply, "token reply");
}

// The long forms can arrive here with an empty completion and then take the branch that skips
// storing. The short forms do not, because forwarding gives them a handler first.
std::shared_ptr<platform::HttpTask> PLLoginService::requestTokens(const nlohmann::json& parameters,
                                                                  const PLServiceEndpoint& endpoint,
                                                                  TokensCompletion completion) const {
  // Without a completion nothing is stored either.
  if (!completion) return call<PLLoginDataModel>(endpoint, parameters, tokensFromReply, {});
  // Both tokens are stored before the caller hears of the success.
  auto storing = PLCompletionStep<PLLoginDataModel>(
      std::move(completion), "tokens to store",
      [](platform::Result<PLLoginDataModel> tokens, const TokensCompletion& next) {
        // A failure leaves the stored tokens alone, so after a failed refresh the old refresh
        // token can be tried again.
        if (tokens) {
          setAccessTokenToKeychain(tokens->access_token);
          setRefreshTokenToKeychain(tokens->refresh_token);
        }
        // Moved only after both tokens have been read from it; an earlier move could leave empty
        // strings to store.
        next(std::move(tokens));
      });
  return call<PLLoginDataModel>(endpoint, parameters, tokensFromReply, std::move(storing));
}

namespace {

// Optional fields are left out rather than sent empty. The device id comes from the shared values
// even when the caller passes its own client id and secret.
void addClientExtras(nlohmann::json& parameters, const std::string& clientSecret) {
  if (std::string device = PLBaseAccountService::deviceId(); !device.empty()) parameters["device_id"] = device;
  if (!clientSecret.empty()) parameters["client_secret"] = clientSecret;
}

// The short forms store the tokens even when their caller gave no completion.
PLLoginService::TokensCompletion forwarding(PLLoginService::TokensCompletion completion) {
  // The do-nothing handler below makes the completion count as present in requestTokens, which
  // leads to the storing branch.
  if (completion) return completion;
  return {[](const platform::Result<PLLoginDataModel>&) {}, "tokens nobody waits for"};
}

}  // namespace

std::shared_ptr<platform::HttpTask> PLLoginService::loginWithUserName(const std::string& userName,
                                                                      const std::string& password,
                                                                      TokensCompletion completion) {
  return loginWithUserName(userName, password, clientId(), clientSecret(), forwarding(std::move(completion)));
}

std::shared_ptr<platform::HttpTask> PLLoginService::loginWithUserName(const std::string& userName,
                                                                      const std::string& password,
                                                                      const std::string& clientID,
                                                                      const std::string& clientSecret,
                                                                      TokensCompletion completion) {
  // The client secret may be empty, since addClientExtras then omits it. The client id may not, so
  // a short-form login before setClientID stops here.
  if (userName.empty() || password.empty() || clientID.empty()) {
    completion(placcount::argumentError("用户名或密码不能为空"));
    return nullptr;
  }
  nlohmann::json parameters = {
      {"username", userName}, {"password", password}, {"client_id", clientID}, {"grant_type", "password"}};
  addClientExtras(parameters, clientSecret);
  return klass().requestTokens(parameters, kGet, std::move(completion));
}

// With no refresh token in the keychain the empty text is passed on, and the long form refuses it
// without a request.
std::shared_ptr<platform::HttpTask> PLLoginService::refreshAccessTokenWithResultBlock(TokensCompletion completion) {
  return refreshAccessTokenWithRefreshToken(getRefreshTokenFromKeychain(), std::move(completion));
}

std::shared_ptr<platform::HttpTask> PLLoginService::refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                                       TokensCompletion completion) {
  return refreshAccessTokenWithRefreshToken(refreshToken, clientId(), clientSecret(),
                                            forwarding(std::move(completion)));
}

std::shared_ptr<platform::HttpTask> PLLoginService::refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                                       const std::string& clientID,
                                                                                       const std::string& clientSecret,
                                                                                       TokensCompletion completion) {
  // The token is checked first, so when both are missing the caller hears about the token only.
  std::optional<std::string> refusal;
  if (refreshToken.empty()) {
    refusal = "token不能为空";
  } else if (clientID.empty()) {
    refusal = "clientId不能为空";
  }
  if (refusal) {
    completion(placcount::argumentError(*refusal));
    return nullptr;
  }
  nlohmann::json parameters = {
      {"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", clientID}};
  addClientExtras(parameters, clientSecret);
  return klass().requestTokens(parameters, kRefresh, std::move(completion));
}

// The returned task is the push withdrawal's. That request is started while the tokens are still
// in the keychain, and they are deleted when its result arrives; until then token reads still find
// them.
std::shared_ptr<platform::HttpTask> PLLoginService::logoutWithRemoveTokenWithResultBlock(
    PLResultCompletion<nlohmann::json> completion) {
  return PLPushRegisterService::clearPushTokenWithResultBlock(PLCompletionStep<nlohmann::json>(
      std::move(completion), "push token withdrawn for the logout",
      [](platform::Result<nlohmann::json> reply, const PLResultCompletion<nlohmann::json>& next) {
        // The result is not examined before the deletion, so a failed withdrawal still signs the
        // device out locally. The caller is told last, when both removals have been tried.
        removeAccessTokenFromKeychain();
        removeRefreshTokenFromKeychain();
        next(std::move(reply));
      }));
}
