#pragma once

// The trade cache's entity in the cache store's model.
namespace MZOrdersStore {

// Registers "Order" once per process; the folder's wiring calls it before the store first opens. The
// store never registers it itself: used before, its reads and writes answer the store's "no entity" error.
void registerEntities();

}  // namespace MZOrdersStore
