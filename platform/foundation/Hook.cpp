/*
 * Keeps a process-wide, mutex-guarded list of declared hooks. A declaration adds its entry under a
 * fresh id and erases it by that id when destroyed, so two hooks may share a name.
 */
#include "platform/foundation/Hook.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {

struct Registry {
  std::mutex mutex;
  unsigned long next = 0;
  std::map<unsigned long, DeclaredHook> hooks;
};

// Never freed: declarations at namespace scope leave it while static objects are destroyed.
Registry& registry() {
  static auto* made = new Registry;
  return *made;
}

}  // namespace

HookDeclaration::HookDeclaration(std::string name, std::function<bool()> installed) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  id_ = r.next++;
  r.hooks.emplace(id_, DeclaredHook{std::move(name), std::move(installed)});
}

HookDeclaration::~HookDeclaration() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.hooks.erase(id_);
}

std::vector<DeclaredHook> declaredHooks() {
  std::vector<DeclaredHook> out;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Copied out, so the caller can run the installed checks without holding the registry's lock.
    for (const auto& [id, hook] : r.hooks) out.push_back(hook);
  }
  // The map yields ids in declaration order, which the stable sort keeps among equal names.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

}  // namespace platform
