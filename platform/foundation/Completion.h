#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace platform {

// Called when a completion is destroyed without having been called: someone would wait forever.
void reportLostCompletion(const std::string& what);
// How many completions were lost since the last reset (tests fail on any).
std::size_t lostCompletionCount();
void resetLostCompletionCount();

// A completion that runs at most once and reports itself lost if every copy dies uncalled.
template <class... Args>
class Completion {
 public:
  Completion() = default;
  Completion(std::function<void(Args...)> fn, std::string what)
      : state_(fn ? std::make_shared<State>(std::move(fn), std::move(what)) : nullptr) {}

  explicit operator bool() const { return state_ && state_->fn; }

  template <class... A>
  void operator()(A&&... args) const {
    if (!state_) return;
    auto fn = std::exchange(state_->fn, nullptr);
    if (fn) fn(std::forward<A>(args)...);
  }

  // For a caller that deliberately drops the completion (a cancelled task is silent by design).
  void abandon() const {
    if (state_) state_->fn = nullptr;
  }

 private:
  struct State {
    State(std::function<void(Args...)> f, std::string w) : fn(std::move(f)), what(std::move(w)) {}
    ~State() {
      if (fn) reportLostCompletion(what);
    }
    std::function<void(Args...)> fn;
    std::string what;
  };
  std::shared_ptr<State> state_;
};

}  // namespace platform
