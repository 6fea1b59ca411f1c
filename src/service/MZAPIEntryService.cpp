/*
 * Builds the signed entry's URL from the currently configured gateway base and hands its
 * parameters to the service environment for signing.
 */
#include "service/MZAPIEntryService.h"

#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"

MZAPIEntryService& MZAPIEntryService::klass() {
  static MZAPIEntryService instance;
  return instance;
}

std::string MZAPIEntryService::baseURL() const {
  return serverRoot(MZServerConfig::current().gatewayBase) + "/gw/entry";
}

// Anything but an object, null included, becomes an empty object, so the signing step gets an
// object every time.
nlohmann::json MZAPIEntryService::buildParam(const nlohmann::json& parameters) {
  return MZServiceEnvironment::buildSignedEntryParameters(parameters.is_object() ? parameters
                                                                                 : nlohmann::json::object());
}
