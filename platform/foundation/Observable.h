#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// The subscribers of a value or an event stream, in the order they subscribed. Main-thread use only.
template <class T>
class Subscribers {
 public:
  using Handler = std::function<void(const T&)>;
  // Ends a subscription; calling it again, or after the source is gone, does nothing.
  using Disposable = std::function<void()>;

  std::size_t subscriberCount() const { return state_->handlers.size(); }

 protected:
  std::pair<std::uint64_t, Disposable> add(Handler handler) {
    const std::uint64_t id = state_->nextId++;
    state_->handlers.emplace(id, std::move(handler));
    std::weak_ptr<State> weak = state_;
    return {id, [weak, id] {
              if (auto state = weak.lock()) state->handlers.erase(id);
            }};
  }
  // The current value to a new subscriber: its own stored handler is called, so state a handler
  // keeps in itself (a mutable lambda's "first call" flag) lasts.
  void callNew(std::uint64_t id, const T& value) {
    if (auto found = state_->handlers.find(id); found != state_->handlers.end()) found->second(value);
  }
  void emit(const T& value) {
    // A handler may subscribe or dispose while the value is handed round: each one still
    // subscribed when its turn comes gets this value once.
    auto state = state_;
    std::vector<std::uint64_t> ids;
    for (const auto& entry : state->handlers) ids.push_back(entry.first);
    for (auto id : ids) {
      auto found = state->handlers.find(id);
      if (found == state->handlers.end()) continue;
      Handler handler = found->second;
      handler(value);
    }
  }

 private:
  struct State {
    std::map<std::uint64_t, Handler> handlers;
    std::uint64_t nextId = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One value and its successive values for whoever subscribed: a subscriber first gets the current
// value, then every value given through `set`. Main-thread use only.
template <class T>
class Observable : public Subscribers<T> {
 public:
  using typename Subscribers<T>::Handler;
  using typename Subscribers<T>::Disposable;

  explicit Observable(T initial = T()) : value_(std::make_shared<T>(std::move(initial))) {}

  const T& value() const { return *value_; }

  // Sets the value and hands it to every subscriber, in the order they subscribed.
  void set(T value) {
    *value_ = std::move(value);
    const T current = *value_;
    this->emit(current);
  }
  // Sets the value without telling anyone; later subscribers still get it first.
  void setSilently(T value) { *value_ = std::move(value); }

  Disposable subscribe(Handler handler) {
    auto [id, dispose] = this->add(std::move(handler));
    const T current = *value_;
    this->callNew(id, current);
    return dispose;
  }

 private:
  std::shared_ptr<T> value_;
};

// Events with no current value: a subscriber hears only what is sent after it subscribed, so a
// new listener is never handed an old event. Main-thread use only.
template <class T>
class Signal : public Subscribers<T> {
 public:
  using typename Subscribers<T>::Handler;
  using typename Subscribers<T>::Disposable;

  // Hands the event to every subscriber, in the order they subscribed.
  void send(const T& event) { this->emit(event); }
  Disposable subscribe(Handler handler) { return this->add(std::move(handler)).second; }
};

// Holds subscriptions for the lifetime of their listener and ends them when it goes, so a source
// that outlives its listeners keeps no handler of theirs.
class Subscriptions {
 public:
  Subscriptions() = default;
  Subscriptions(const Subscriptions&) = delete;
  Subscriptions& operator=(const Subscriptions&) = delete;
  ~Subscriptions() { clear(); }

  void add(std::function<void()> dispose) {
    if (dispose) disposes_.push_back(std::move(dispose));
  }
  // Ends every subscription held so far.
  void clear() {
    auto held = std::exchange(disposes_, {});
    for (auto& dispose : held) dispose();
  }
  bool empty() const { return disposes_.empty(); }

 private:
  std::vector<std::function<void()>> disposes_;
};

}  // namespace platform
