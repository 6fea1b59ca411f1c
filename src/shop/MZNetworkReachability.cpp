/*
 * Gives callers the one shared instance, which resettableSingleton holds.
 */
#include "shop/MZNetworkReachability.h"

#include "platform/foundation/Singletons.h"

MZNetworkReachability& MZNetworkReachability::shared() { return platform::resettableSingleton<MZNetworkReachability>(); }
