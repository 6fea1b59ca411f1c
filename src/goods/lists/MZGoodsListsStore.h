#pragma once

#include <cstdint>

#include "service/MZCacheQueue.h"

// What the goods caches share: their entities and the shop their rows belong to.
namespace MZGoodsListsStore {

// Product, ProductItemTag and ProductTag, registered with the cache store's model once per process;
// the folder's wiring calls it before the store first opens. The store never registers them itself:
// used before, its reads and writes answer the store's "no entity" error.
void registerEntities();

// The session's shop; nothing while none is chosen. Read on the main loop, when an operation is asked.
std::optional<std::int64_t> currentTeamId();

}  // namespace MZGoodsListsStore
