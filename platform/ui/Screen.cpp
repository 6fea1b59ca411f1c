/*
 * Creates the shared screen on first use and registers its reset as a hook.
 */
#include "platform/ui/Screen.h"

#include "platform/foundation/Singletons.h"

namespace platform {

Screen::Screen() = default;

Screen& Screen::main() {
  static Screen* screen = [] {
    auto* s = new Screen();
    registerResetHook([s] { s->reset(); });
    return s;
  }();
  return *screen;
}

void Screen::reset() {
  // Matches the header's initial values.
  size_ = {320, 568};
  scale_ = 2;
  keyboardHeight_ = 216;
  brightness_ = 0.5;
}

}  // namespace platform
