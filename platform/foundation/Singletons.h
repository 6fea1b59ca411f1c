#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// Process-wide singletons register how to return to their first state, so each test starts clean.
void registerResetHook(std::function<void()> hook);
void resetAllSingletons();

// The one shared T, made on first use and dropped by resetAllSingletons (the next use makes a new one).
template <class T>
T& resettableSingleton() {
  struct Slot {
    std::mutex mutex;
    std::unique_ptr<T> instance;
  };
  static Slot* slot = [] {
    auto* created = new Slot;
    registerResetHook([created] {
      std::unique_ptr<T> old;
      {
        std::lock_guard lock(created->mutex);
        old = std::move(created->instance);
      }
      // Destroyed outside the lock: a destructor may reach the singleton again.
    });
    return created;
  }();
  std::lock_guard lock(slot->mutex);
  if (!slot->instance) slot->instance = std::make_unique<T>();
  return *slot->instance;
}

}  // namespace platform
