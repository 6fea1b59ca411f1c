#include "platform/ui/Appearance.h"

#include "platform/foundation/Singletons.h"

namespace platform {

// Set and read on the main thread only, as every view is.
const Appearance& Appearance::current() { return resettableSingleton<Appearance>(); }

void Appearance::set(Appearance appearance) { resettableSingleton<Appearance>() = std::move(appearance); }

}  // namespace platform
