#include "marketing/MZMarketingWiring.h"

#include "marketing/MZVoucherOptionManager.h"

void MZMarketingWiring::wire() { MZVoucherOptionManager::registerShopStateReset(); }
