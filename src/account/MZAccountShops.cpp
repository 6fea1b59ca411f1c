#include "account/MZAccountShops.h"

#include "platform/foundation/Singletons.h"

MZAccountShops& MZAccountShops::sharedInstance() { return platform::resettableSingleton<MZAccountShops>(); }
