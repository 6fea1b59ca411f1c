#pragma once

#include <functional>

namespace platform {

// Process-wide singletons register how to return to their first state, so each test starts clean.
void registerResetHook(std::function<void()> hook);
void resetAllSingletons();

}  // namespace platform
