/*
 * Keeps the state of push registration and passes a token or refusal to the receiver through the
 * main loop. Delivery needs both a registration and an outcome: whichever comes second triggers
 * it, and registering again repeats it. One mutex per kit covers its state, while the pointer to
 * the shared kit has a separate one.
 */
#include "platform/kits/PushKit.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

namespace platform {

namespace {

struct Shared {
  std::mutex mutex;
  std::shared_ptr<PushKit> kit;
};

Shared& sharedState() {
  static Shared* state = [] {
    auto* s = new Shared;
    registerResetHook([] { PushKit::setShared(nullptr); });
    return s;
  }();
  return *state;
}

}  // namespace

void PushKit::registerUserNotificationSettings(int types) {
  // record() takes the same non-recursive mutex, so it has to finish before the lock below; the
  // other registration calls keep this order too.
  record("settings:" + std::to_string(types));
  std::lock_guard lock(mutex_);
  askedTypes_ = types;
}

void PushKit::registerForRemoteNotifications() {
  record("remote");
  std::lock_guard lock(mutex_);
  registered_ = true;
  deliverLocked();
}

void PushKit::registerForRemoteNotificationTypes(int types) {
  record("types:" + std::to_string(types));
  std::lock_guard lock(mutex_);
  askedTypes_ = types;
  registered_ = true;
  deliverLocked();
}

int PushKit::allowedTypes() const {
  std::lock_guard lock(mutex_);
  // Computed on each read, so a later setPersonAllows counts at once. Asking for badge and alert
  // (5) when sound and alert (6) are allowed gives alert (4).
  return askedTypes_ & personAllows_;
}

bool PushKit::supportsUserNotificationSettings() const {
  std::lock_guard lock(mutex_);
  return supportsUserNotificationSettings_;
}

void PushKit::setSupportsUserNotificationSettings(bool supports) {
  std::lock_guard lock(mutex_);
  supportsUserNotificationSettings_ = supports;
}

int PushKit::personAllows() const {
  std::lock_guard lock(mutex_);
  return personAllows_;
}

void PushKit::setPersonAllows(int types) {
  std::lock_guard lock(mutex_);
  personAllows_ = types;
}

void PushKit::issueDeviceToken(const std::string& description) {
  std::lock_guard lock(mutex_);
  token_ = description;
  // Token and refusal exclude each other; the latest outcome clears the other one.
  refusal_.reset();
  if (registered_) deliverLocked();
}

void PushKit::refuseDeviceToken(const std::string& reason) {
  std::lock_guard lock(mutex_);
  token_.reset();
  refusal_ = reason;
  if (registered_) deliverLocked();
}

std::optional<std::string> PushKit::deviceToken() const {
  std::lock_guard lock(mutex_);
  return token_;
}

bool PushKit::registeredForToken() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

void PushKit::setReceiver(Receiver receiver) {
  std::lock_guard lock(mutex_);
  // Installing a receiver delivers nothing by itself; an outcome already known reaches it at the
  // next registration call.
  receiver_ = std::move(receiver);
}

// The service answers later, never inside the registration call.
void PushKit::deliverLocked() {
  // The caller holds mutex_. The callback and its text are copied into the task, which runs
  // without the lock, so the receiver may call back into this kit and a later setReceiver does not
  // affect a queued delivery.
  if (token_ && receiver_.token) {
    RunLoop::main().post([deliver = receiver_.token, token = *token_] { deliver(token); });
  } else if (refusal_ && receiver_.failure) {
    RunLoop::main().post([deliver = receiver_.failure, reason = *refusal_] { deliver(reason); });
  }
}

std::vector<std::string> PushKit::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void PushKit::record(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::shared_ptr<PushKit> PushKit::shared() {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  if (!state.kit) state.kit = std::make_shared<PushKit>();
  return state.kit;
}

void PushKit::setShared(std::shared_ptr<PushKit> kit) {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  state.kit = std::move(kit);
}

}  // namespace platform
