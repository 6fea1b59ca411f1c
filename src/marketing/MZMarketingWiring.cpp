#include "marketing/MZMarketingWiring.h"

#include "account/MZShopSwitch.h"
#include "account/MZSignOut.h"
#include "marketing/MZVoucherOptionManager.h"

namespace {
// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopSwitch::DeclaredFollower declaredFollower(MZVoucherOptionManager::kShopSwitchFollower);
const MZSignOut::DeclaredFollower declaredSignOutFollower(MZVoucherOptionManager::kShopSwitchFollower);
}  // namespace

void MZMarketingWiring::wire() {
  MZVoucherOptionManager::followShopSwitch();
  MZVoucherOptionManager::followSignOut();
}
