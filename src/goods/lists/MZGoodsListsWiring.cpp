#include "goods/lists/MZGoodsListsWiring.h"

#include "goods/lists/MZGoodsListsStore.h"
#include "goods/lists/MZProductDataManager.h"

void MZGoodsListsWiring::wire() {
  MZGoodsListsStore::registerEntities();
  MZProductDataManager::registerShopStateReset();
}
