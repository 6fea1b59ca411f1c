#include "marketing/MZMarketingWiring.h"

#include "account/MZShopStateResets.h"
#include "marketing/MZVoucherOptionManager.h"

namespace {
// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopStateResets::DeclaredOwner declaredReset(MZVoucherOptionManager::kShopResetOwner);
}  // namespace

void MZMarketingWiring::wire() { MZVoucherOptionManager::registerShopStateReset(); }
