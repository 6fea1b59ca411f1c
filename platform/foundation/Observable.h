#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// One value and its successive values for whoever subscribed: a subscriber first gets the current
// value, then every value given through `set`. Main-thread use only.
template <class T>
class Observable {
 public:
  using Handler = std::function<void(const T&)>;
  // Ends a subscription; calling it again, or after the observable is gone, does nothing.
  using Disposable = std::function<void()>;

  explicit Observable(T initial = T()) : state_(std::make_shared<State>()) { state_->value = std::move(initial); }

  const T& value() const { return state_->value; }

  // Sets the value and hands it to every subscriber, in the order they subscribed.
  void set(T value) {
    state_->value = std::move(value);
    emit();
  }
  // Sets the value without telling anyone; later subscribers still get it first.
  void setSilently(T value) { state_->value = std::move(value); }

  Disposable subscribe(Handler handler) {
    const std::uint64_t id = state_->nextId++;
    state_->handlers.emplace(id, std::move(handler));
    std::weak_ptr<State> weak = state_;
    const T current = state_->value;
    if (auto found = state_->handlers.find(id); found != state_->handlers.end()) found->second(current);
    return [weak, id] {
      if (auto state = weak.lock()) state->handlers.erase(id);
    };
  }
  std::size_t subscriberCount() const { return state_->handlers.size(); }

 private:
  struct State {
    T value;
    std::map<std::uint64_t, Handler> handlers;
    std::uint64_t nextId = 0;
  };

  void emit() {
    // A handler may subscribe or dispose while the value is handed round: each one still
    // subscribed when its turn comes gets this value once.
    auto state = state_;
    const T current = state->value;
    std::vector<std::uint64_t> ids;
    for (const auto& entry : state->handlers) ids.push_back(entry.first);
    for (auto id : ids) {
      auto found = state->handlers.find(id);
      if (found == state->handlers.end()) continue;
      Handler handler = found->second;
      handler(current);
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace platform
