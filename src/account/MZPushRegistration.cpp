#include "account/MZPushRegistration.h"

#include "platform/foundation/Singletons.h"

MZPushRegistration& MZPushRegistration::sharedInstance() { return platform::resettableSingleton<MZPushRegistration>(); }
