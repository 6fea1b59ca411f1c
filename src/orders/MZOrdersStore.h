#pragma once

// The trade cache's entity in the cache store's model.
namespace MZOrdersStore {

// Registers "Order" once per process; the start-up calls it before the store first opens (each
// cache operation calls it too).
void registerEntities();

}  // namespace MZOrdersStore
