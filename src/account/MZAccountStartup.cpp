#include "account/MZAccountStartup.h"

#include "account/MZKeyChainController.h"
#include "account/MZTeamListCache.h"
#include "account/PLBaseAccountService.h"
#include "account/PLIdentifyingCodeService.h"
#include "account/PLLoginService.h"

platform::Result<void> MZAccountStartup::configure(const MZServerConfig& config, const std::string& deviceId) {
  PLBaseAccountService::setKeychainId(kKeychainId, kKeychainGroup, kKeychainService);
  PLIdentifyingCodeService::setAppId(config.appId, config.appSecret);
  PLLoginService::setClientID(config.clientId, config.clientSecret, deviceId);
  MZ_TRY_VOID(MZTeamListCache::registerEntities());
  MZKeyChainController::installInServiceEnvironment();
  return platform::success();
}
