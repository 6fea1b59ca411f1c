/*
 * Supplies the shared instance and the token endpoint's address, built anew from the current
 * configuration.
 */
#include "account/PLAccountOauthService.h"

#include "service/MZServerConfig.h"

PLAccountOauthService& PLAccountOauthService::klass() {
  static PLAccountOauthService instance;
  return instance;
}

std::string PLAccountOauthService::baseURL() const { return MZServerConfig::current().gatewayBase + "/gw/oauth/token"; }
