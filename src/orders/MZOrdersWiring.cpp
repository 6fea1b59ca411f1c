/*
 * Passes start-up on to the entity registration, which tolerates repeated calls.
 */
#include "orders/MZOrdersWiring.h"

#include "orders/MZOrdersStore.h"

void MZOrdersWiring::wire() { MZOrdersStore::registerEntities(); }
