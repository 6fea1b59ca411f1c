#include "goods/lists/MZProductDataManager.h"

#include "account/MZShopStateResets.h"
#include "account/MZTeamModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"

MZProductDataManager& MZProductDataManager::sharedInstance() {
  static MZProductDataManager* instance = [] {
    auto* created = new MZProductDataManager;
    platform::registerResetHook([created] { *created = MZProductDataManager(); });
    return created;
  }();
  return *instance;
}

void MZProductDataManager::registerShopStateReset() {
  MZShopStateResets::registerReset(kShopResetOwner, [](const MZTeamModel* chosen) {
    sharedInstance().clearData();
    if (chosen) sharedInstance().setSupport_purchase_right(chosen->support_purchase_right != 0);
  });
}

void MZProductDataManager::setSupport_purchase_right(bool flag) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.set(kSupportPurchaseRightKey, flag ? 1 : 0);
  if (auto saved = defaults.synchronize(); !saved) {
    platform::logError("goods: purchase right not saved: " + saved.error().describe());
  }
}

bool MZProductDataManager::support_purchase_right() const {
  return platform::UserDefaults::standard().boolValue(kSupportPurchaseRightKey);
}
