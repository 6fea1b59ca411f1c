#include "chat/MZKeyChainManager.h"

#include "platform/foundation/Singletons.h"

MZKeyChainManager& MZKeyChainManager::sharedInstance() {
  static MZKeyChainManager* instance = [] {
    auto* created = new MZKeyChainManager;
    platform::registerResetHook([created] { *created = MZKeyChainManager(); });
    return created;
  }();
  return *instance;
}
