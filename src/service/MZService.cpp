/*
 * Supplies what a service call needs to know: address, token, cache folder and error handling.
 * Configuration and session are read anew on each call, so a new login or server takes effect at
 * once. Without a session the token is empty and there is no cache folder.
 */
#include "service/MZService.h"

#include <algorithm>
#include <cctype>

#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZService& MZService::klass() {
  static MZService instance;
  return instance;
}

std::string MZService::serverRoot(const std::string& configured) {
  // Works on a copy and strips every trailing slash: "host//" becomes "host", and baseURL then
  // appends its path with a single one.
  std::string root = configured;
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

std::string MZService::baseURL() const { return serverRoot(MZServerConfig::current().openApiBase) + "/api/oauthentry"; }

std::string MZService::token() const {
  auto session = MZServiceEnvironment::session();
  return session ? session->token() : std::string();
}

std::optional<std::vector<std::string>> MZService::cacheRootFolder() const {
  auto session = MZServiceEnvironment::session();
  if (!session) return std::nullopt;
  std::string user = session->userName();
  if (user.empty()) return std::nullopt;
  auto team = session->teamId();
  // A missing or empty shop id still yields a folder: user "ann" without a shop gets {"ann",
  // "(null)"}, apart from her shops' folders.
  return std::vector<std::string>{user, team && !team->empty() ? *team : std::string("(null)")};
}

PLGeneralErrorHandler MZService::generalErrorHandlingBlock() const {
  // The handler keeps a bare pointer, so the service must outlive it.
  const MZService* service = this;
  return [service](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse&,
                   const std::optional<platform::Error>& error) {
    // No error counts as code 0, which isTokenError here rejects.
    service->checkTokenError(error ? error->code : 0);
    return true;
  };
}

bool MZService::isTokenError(std::int64_t code) const { return code == 40009 || code == 40010; }

bool MZService::checkTokenError(std::int64_t code) const {
  if (!isTokenError(code)) return false;
  if (auto session = MZServiceEnvironment::session()) session->setAndCheckTokenError(true);
  return true;
}

bool MZService::isSuccess(const nlohmann::json& response) { return PLServiceReply::isSuccess(response); }
