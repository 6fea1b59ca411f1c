#pragma once

#include <cstdint>

#include "service/MZCacheQueue.h"

// What the goods caches share: their entities and the shop their rows belong to.
namespace MZGoodsListsStore {

// Product, ProductItemTag and ProductTag, registered with the cache store's model once per process;
// the start-up calls it before the store first opens (each cache operation calls it too).
void registerEntities();

// The session's shop; nothing while none is chosen. Read on the main loop, when an operation is asked.
std::optional<std::int64_t> currentTeamId();

}  // namespace MZGoodsListsStore
