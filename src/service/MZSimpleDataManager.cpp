#include "service/MZSimpleDataManager.h"

#include <mutex>

#include "platform/foundation/Singletons.h"

namespace {

struct Instance {
  std::mutex mutex;
  std::unique_ptr<MZSimpleDataManager> manager;
};

Instance& instance() {
  static Instance* s = [] {
    auto* created = new Instance;
    platform::registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->manager.reset();
    });
    return created;
  }();
  return *s;
}

}  // namespace

MZSimpleDataManager& MZSimpleDataManager::sharedInstance() {
  auto& s = instance();
  std::lock_guard lock(s.mutex);
  if (!s.manager) s.manager = std::make_unique<MZSimpleDataManager>();
  return *s.manager;
}

void MZSimpleDataManager::clearData() { notice_list.reset(); }
