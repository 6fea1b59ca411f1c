#include "marketing/MZVoucherOptionManager.h"

#include "account/MZShopStateResets.h"
#include "platform/foundation/Singletons.h"

MZVoucherOptionManager& MZVoucherOptionManager::sharedInstance() {
  static MZVoucherOptionManager* instance = [] {
    auto* created = new MZVoucherOptionManager;
    platform::registerResetHook([created] { created->setOptionModel(nullptr); });
    return created;
  }();
  return *instance;
}

void MZVoucherOptionManager::registerShopStateReset() {
  MZShopStateResets::registerReset(kShopResetOwner, [] { sharedInstance().setOptionModel(nullptr); });
}
