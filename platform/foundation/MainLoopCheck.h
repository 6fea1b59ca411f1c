#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/RunLoop.h"

namespace platform {

// Screens, the main store context and the other main-loop-only objects call this where they are
// used; in a debug build a use from another thread stops the program at the faulty call instead of
// racing silently. Release builds check nothing.
inline void assertMainLoop([[maybe_unused]] const char* what) {
#ifndef NDEBUG
  if (!RunLoop::main().isLoopThread()) {
    std::fprintf(stderr, "%s used off the main loop\n", what);
    std::abort();
  }
#endif
}

}  // namespace platform
