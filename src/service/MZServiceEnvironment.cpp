/*
 * Keeps the session, the toast and the signer in one mutex-guarded state that setters fill and the
 * service code reads from whichever thread it runs on. Each slot may be empty: a toast is then
 * logged and parameters pass through unsigned. The installed functions are copied under the lock
 * and called after it is released.
 */
#include "service/MZServiceEnvironment.h"

#include <mutex>

#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"

namespace {

struct State {
  std::mutex mutex;
  std::shared_ptr<MZSessionReader> session;
  std::function<void(const std::string&)> toast;
  std::function<nlohmann::json(const nlohmann::json&)> signer;
};

State& state() {
  static State* s = [] {
    // Never deleted, so the state stays usable while other statics are destroyed at exit. The
    // static initializer runs once, so the reset hook is registered a single time.
    auto* created = new State;
    platform::registerResetHook([] { MZServiceEnvironment::reset(); });
    return created;
  }();
  return *s;
}

const platform::HookDeclaration sessionHook("session", [] { return MZServiceEnvironment::session() != nullptr; });
const platform::HookDeclaration signerHook("signed entry", [] { return MZServiceEnvironment::hasSignedEntryBuilder(); });
const platform::HookDeclaration toastHook("toast", [] { return MZServiceEnvironment::hasToast(); });

}  // namespace

void MZServiceEnvironment::setSession(std::shared_ptr<MZSessionReader> session) {
  std::lock_guard lock(state().mutex);
  state().session = std::move(session);
}

std::shared_ptr<MZSessionReader> MZServiceEnvironment::session() {
  std::lock_guard lock(state().mutex);
  return state().session;
}

void MZServiceEnvironment::setToast(std::function<void(const std::string&)> toast) {
  std::lock_guard lock(state().mutex);
  state().toast = std::move(toast);
}

void MZServiceEnvironment::showToast(const std::string& text) {
  std::function<void(const std::string&)> toast;
  {
    // The inner scope frees the lock before the call. The mutex is not recursive, so a toast that
    // called back into this class would otherwise deadlock.
    std::lock_guard lock(state().mutex);
    toast = state().toast;
  }
  if (toast) {
    toast(text);
  } else {
    platform::logInfo("toast: " + text);
  }
}

bool MZServiceEnvironment::hasToast() {
  std::lock_guard lock(state().mutex);
  return static_cast<bool>(state().toast);
}

void MZServiceEnvironment::setSignedEntryBuilder(std::function<nlohmann::json(const nlohmann::json&)> builder) {
  std::lock_guard lock(state().mutex);
  state().signer = std::move(builder);
}

nlohmann::json MZServiceEnvironment::buildSignedEntryParameters(const nlohmann::json& parameters) {
  std::function<nlohmann::json(const nlohmann::json&)> signer;
  {
    std::lock_guard lock(state().mutex);
    signer = state().signer;
  }
  // Runs on the local copy, so a concurrent reset cannot take the function away mid-call.
  return signer ? signer(parameters) : parameters;
}

bool MZServiceEnvironment::hasSignedEntryBuilder() {
  std::lock_guard lock(state().mutex);
  return static_cast<bool>(state().signer);
}

void MZServiceEnvironment::reset() {
  std::lock_guard lock(state().mutex);
  // Empties the slots but keeps the state object, so the setters can fill it again.
  state().session.reset();
  state().toast = nullptr;
  state().signer = nullptr;
}
