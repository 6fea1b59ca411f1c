/*
 * Supplies the shared instance and the token entry's address, which is read from the current
 * server configuration on every call rather than kept.
 */
#include "account/PLAccountOauthEntryService.h"

#include "platform/foundation/Log.h"
#include "service/MZServerConfig.h"

PLAccountOauthEntryService& PLAccountOauthEntryService::klass() {
  static PLAccountOauthEntryService instance;
  return instance;
}

std::string PLAccountOauthEntryService::baseURL() const {
  std::string url = MZServerConfig::current().gatewayBase + "/gw/oauthentry";
  platform::log(platform::LogLevel::Debug, "account token entry: " + url);
  return url;
}
