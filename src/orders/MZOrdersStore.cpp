/*
 * Hands the trade entity's description to the cache store and logs a refusal instead of returning
 * it.
 */
#include "orders/MZOrdersStore.h"

#include <mutex>

#include "orders/Order.h"
#include "platform/foundation/Log.h"
#include "service/CoreDataManager.h"

namespace MZOrdersStore {

void registerEntities() {
  static std::once_flag once;
  // A logged refusal still completes the one call, so later calls do not try again.
  std::call_once(once, [] {
    auto registered = CoreDataManager::registerEntity(Order::entityDescription());
    if (!registered) platform::logError("trade cache: entity refused: " + registered.error().describe());
  });
}

}  // namespace MZOrdersStore
