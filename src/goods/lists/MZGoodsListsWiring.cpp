#include "goods/lists/MZGoodsListsWiring.h"

#include "account/MZShopSwitch.h"
#include "goods/lists/MZGoodsListsStore.h"
#include "goods/lists/MZProductDataManager.h"

namespace {
// The check of the start-up reports the reset when this wiring no longer registers it.
const MZShopSwitch::DeclaredFollower declaredFollower(MZProductDataManager::kShopSwitchFollower);
}  // namespace

void MZGoodsListsWiring::wire() {
  MZGoodsListsStore::registerEntities();
  MZProductDataManager::followShopSwitch();
}
