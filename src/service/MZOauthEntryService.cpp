/*
 * Reads the gateway address at each call, so a configuration set later applies to the next
 * request.
 */
#include "service/MZOauthEntryService.h"

#include "service/MZServerConfig.h"

MZOauthEntryService& MZOauthEntryService::klass() {
  static MZOauthEntryService instance;
  return instance;
}

std::string MZOauthEntryService::baseURL() const {
  return serverRoot(MZServerConfig::current().gatewayBase) + "/gw/oauthentry";
}
