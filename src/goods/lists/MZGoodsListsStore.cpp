/*
 * Hooks the goods entities into the cache store and answers which shop's rows an operation may
 * touch.
 */
#include "goods/lists/MZGoodsListsStore.h"

#include <mutex>

#include "account/MZKeyChainController.h"
#include "goods/lists/Product.h"
#include "goods/lists/ProductTag.h"
#include "platform/foundation/Log.h"
#include "service/CoreDataEntityDeclaration.h"
#include "service/CoreDataManager.h"

namespace MZGoodsListsStore {
namespace {
const CoreDataEntityDeclaration declaredEntities{Product::kEntityName, ProductItemTag::kEntityName,
                                                 ProductTag::kEntityName};
}  // namespace

void registerEntities() {
  static std::once_flag once;
  // Later calls return without registering again. A refused entity is only logged, so the ones
  // after it still get their turn, and it is not tried a second time.
  std::call_once(once, [] {
    // Both product entities first: each names the other as its relation's destination.
    for (auto entity : {Product::entityDescription(), ProductItemTag::entityDescription(), ProductTag::entityDescription()}) {
      auto registered = CoreDataManager::registerEntity(entity);
      if (!registered) platform::logError("goods cache: entity " + entity.name + " refused: " + registered.error().describe());
    }
  });
}

std::optional<std::int64_t> currentTeamId() {
  auto team = MZKeyChainController::sharedInstance()->shopId();
  // A missing id and one of zero or below both become "no shop", so callers test a single case: 0
  // gives nothing, 7 gives 7.
  if (!team || *team <= 0) return std::nullopt;
  return team;
}

}  // namespace MZGoodsListsStore
