#include "platform/foundation/Singletons.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {
std::mutex& hooksMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& hooks() {
  static std::vector<std::function<void()>> h;
  return h;
}
}  // namespace

void registerResetHook(std::function<void()> hook) {
  std::lock_guard lock(hooksMutex());
  hooks().push_back(std::move(hook));
}

void resetAllSingletons() {
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard lock(hooksMutex());
    copy = hooks();
  }
  // Later singletons may stand on earlier ones: undo in reverse order of registration.
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)();
}

}  // namespace platform
