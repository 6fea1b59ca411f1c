/*
 * Makes the one shared pasteboard on first use and registers its reset as a hook.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/foundation/Singletons.h"

namespace platform {

Pasteboard& Pasteboard::general() {
  static Pasteboard* board = [] {
    auto* b = new Pasteboard();
    registerResetHook([b] { b->reset(); });
    return b;
  }();
  return *board;
}

}  // namespace platform
