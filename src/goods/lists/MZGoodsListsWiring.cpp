#include "goods/lists/MZGoodsListsWiring.h"

#include "account/MZShopStateResets.h"
#include "goods/lists/MZGoodsListsStore.h"
#include "goods/lists/MZProductDataManager.h"

namespace {
// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopStateResets::DeclaredOwner declaredReset(MZProductDataManager::kShopResetOwner);
}  // namespace

void MZGoodsListsWiring::wire() {
  MZGoodsListsStore::registerEntities();
  MZProductDataManager::registerShopStateReset();
}
