/*
 * Counts and logs completions that died uncalled and builds the error they are answered with; the
 * count is atomic because the last copy may die on any thread.
 */
#include "platform/foundation/Completion.h"

#include <atomic>

#include "platform/foundation/Log.h"

namespace platform {
namespace {
std::atomic<std::size_t> gLost{0};
}

void reportLostCompletion(const std::string& what) {
  ++gLost;
  logError("completion lost without being called: " + what);
}

std::size_t lostCompletionCount() { return gLost.load(); }
void resetLostCompletionCount() { gLost = 0; }

Error lostCompletionError(const std::string& what) {
  return Error(kCompletionErrorDomain, kCompletionLost, "the operation ended without an answer").addContext(what);
}

}  // namespace platform
