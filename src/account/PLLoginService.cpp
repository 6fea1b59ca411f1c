#include "account/PLLoginService.h"

#include "account/PLPushRegisterService.h"
#include "service/PLServiceError.h"

PLLoginService& PLLoginService::klass() {
  static PLLoginService instance;
  return instance;
}

void PLLoginService::setClientID(const std::string& clientId, const std::string& clientSecret,
                                 const std::string& deviceId) {
  setClientValues(clientId, clientSecret);
  setDeviceIdValue(deviceId);
}

void PLLoginService::setClientID(const std::string& clientId, const std::string& clientSecret) {
  setClientValues(clientId, clientSecret);
}

bool PLLoginService::checkClientIDAndSecretIfIsEmpty() { return !clientId().empty(); }

void PLLoginService::limitTokenToLoginSingleCaseWithAccessToken(const std::string&, ResultBlock) {}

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

namespace {

// Stores both tokens before the caller hears of the success.
void deliverTokens(const std::shared_ptr<platform::HttpTask>& task, const PLServiceResponse& response,
                   const std::optional<platform::Error>& error, const PLLoginService::ResultBlock& resultBlock) {
  if (!resultBlock) return;
  if (error) {
    resultBlock(task, std::nullopt, error);
    return;
  }
  const nlohmann::json* reply = response.object();
  auto model = platform::fromJson<PLLoginDataModel>(reply ? *reply : nlohmann::json());
  if (!model) {
    platform::Error mapping = model.error();
    mapping.addContext("token reply");
    resultBlock(task, std::nullopt, mapping);
    return;
  }
  PLBaseAccountService::setAccessTokenToKeychain(model->access_token);
  PLBaseAccountService::setRefreshTokenToKeychain(model->refresh_token);
  resultBlock(task, *model, std::nullopt);
}

}  // namespace

std::shared_ptr<platform::HttpTask> PLLoginService::requestTokens(const nlohmann::json& parameters,
                                                                  const std::string& apiPath,
                                                                  ResultBlock resultBlock) const {
  return startDataTaskWithParameters(
      parameters, apiPath, PLCachePolicy::kNetworkOnly,
      [resultBlock = std::move(resultBlock)](
          const std::shared_ptr<platform::HttpTask>& task, const PLServiceResponse& response,
          const std::optional<platform::Error>& error) { deliverTokens(task, response, error, resultBlock); });
}

namespace {

void addClientExtras(nlohmann::json& parameters, const std::string& clientSecret) {
  if (std::string device = PLBaseAccountService::deviceId(); !device.empty()) parameters["device_id"] = device;
  if (!clientSecret.empty()) parameters["client_secret"] = clientSecret;
}

// The short forms store the tokens even when their caller gave no handler.
PLLoginService::ResultBlock forwarding(PLLoginService::ResultBlock resultBlock) {
  return [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>& task,
                                                const std::optional<PLLoginDataModel>& model,
                                                const std::optional<platform::Error>& error) {
    if (resultBlock) resultBlock(task, model, error);
  };
}

}  // namespace

std::shared_ptr<platform::HttpTask> PLLoginService::loginWithUserName(const std::string& userName,
                                                                      const std::string& password,
                                                                      ResultBlock resultBlock) {
  return loginWithUserName(userName, password, clientId(), clientSecret(), forwarding(std::move(resultBlock)));
}

std::shared_ptr<platform::HttpTask> PLLoginService::loginWithUserName(const std::string& userName,
                                                                      const std::string& password,
                                                                      const std::string& clientID,
                                                                      const std::string& clientSecret,
                                                                      ResultBlock resultBlock) {
  if (userName.empty() || password.empty() || clientID.empty()) {
    if (resultBlock) resultBlock(nullptr, std::nullopt, placcount::argumentError("用户名或密码不能为空"));
    return nullptr;
  }
  nlohmann::json parameters = {
      {"username", userName}, {"password", password}, {"client_id", clientID}, {"grant_type", "password"}};
  addClientExtras(parameters, clientSecret);
  return klass().requestTokens(parameters, "/1.0.0/get", std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> PLLoginService::refreshAccessTokenWithResultBlock(ResultBlock resultBlock) {
  return refreshAccessTokenWithRefreshToken(getRefreshTokenFromKeychain(), std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> PLLoginService::refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                                       ResultBlock resultBlock) {
  return refreshAccessTokenWithRefreshToken(refreshToken, clientId(), clientSecret(),
                                            forwarding(std::move(resultBlock)));
}

std::shared_ptr<platform::HttpTask> PLLoginService::refreshAccessTokenWithRefreshToken(const std::string& refreshToken,
                                                                                       const std::string& clientID,
                                                                                       const std::string& clientSecret,
                                                                                       ResultBlock resultBlock) {
  std::optional<std::string> refusal;
  if (refreshToken.empty()) {
    refusal = "token不能为空";
  } else if (clientID.empty()) {
    refusal = "clientId不能为空";
  }
  if (refusal) {
    if (resultBlock) resultBlock(nullptr, std::nullopt, placcount::argumentError(*refusal));
    return nullptr;
  }
  nlohmann::json parameters = {
      {"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", clientID}};
  addClientExtras(parameters, clientSecret);
  return klass().requestTokens(parameters, "/1.0.0/refresh", std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> PLLoginService::logoutWithRemoveTokenWithResultBlock(
    PLJsonResultBlock resultBlock) {
  return PLPushRegisterService::clearPushTokenWithResultBlock(
      [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>& task,
                                             const nlohmann::json& reply, const std::optional<platform::Error>& error) {
        removeAccessTokenFromKeychain();
        removeRefreshTokenFromKeychain();
        if (resultBlock) resultBlock(task, reply, error);
      });
}
