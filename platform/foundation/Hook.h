#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Singletons.h"

namespace platform {

// Where a library needs something from one built after it, it declares a start-up hook by name and
// the application's start-up installs it. Every declaration can be listed, so the start-up can be
// asked whether it left one out.

// A declared hook: its name and whether it is installed now.
struct DeclaredHook {
  std::string name;
  std::function<bool()> installed;
};

// Every hook declared by the code linked into the process, in name order.
std::vector<DeclaredHook> declaredHooks();

// Declares a hook whose value lives elsewhere (a member of a singleton, a set of the platform's
// extensions): `installed` answers whether it is set. Declared from the object's construction to its
// destruction; meant as a constant at namespace scope beside the hook's setter.
class HookDeclaration {
 public:
  HookDeclaration(std::string name, std::function<bool()> installed);
  ~HookDeclaration();
  HookDeclaration(const HookDeclaration&) = delete;
  HookDeclaration& operator=(const HookDeclaration&) = delete;

 private:
  unsigned long id_;
};

// A hook that holds one callable: empty (the caller's default answers) until installed, and empty
// again after every reset of the process-wide singletons.
template <class Signature>
class Hook {
 public:
  explicit Hook(std::string name)
      : slot_(makeSlot()), declaration_(std::move(name), [slot = slot_] { return static_cast<bool>(slot->get()); }) {}
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  void set(std::function<Signature> function) { slot_->set(std::move(function)); }
  bool installed() const { return static_cast<bool>(slot_->get()); }
  // A copy, so the caller runs it outside the hook's lock.
  std::function<Signature> get() const { return slot_->get(); }

 private:
  struct Slot {
    mutable std::mutex mutex;
    std::function<Signature> function;
    void set(std::function<Signature> f) {
      std::function<Signature> old;
      std::lock_guard lock(mutex);
      old = std::exchange(function, std::move(f));
    }
    std::function<Signature> get() const {
      std::lock_guard lock(mutex);
      return function;
    }
  };
  // The reset list holds the slot weakly: a hook that is gone is skipped.
  static std::shared_ptr<Slot> makeSlot() {
    auto slot = std::make_shared<Slot>();
    registerResetHook([weak = std::weak_ptr<Slot>(slot)] {
      if (auto held = weak.lock()) held->set(nullptr);
    });
    return slot;
  }

  std::shared_ptr<Slot> slot_;
  HookDeclaration declaration_;
};

}  // namespace platform
