#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

inline constexpr const char* kCompletionErrorDomain = "platform.completion";
inline constexpr std::int64_t kCompletionLost = 1;

// Called when a completion is destroyed without having been called: someone would wait forever.
void reportLostCompletion(const std::string& what);
// How many completions were lost since the last reset (tests fail on any).
std::size_t lostCompletionCount();
void resetLostCompletionCount();
// The error a lost completion is answered with.
Error lostCompletionError(const std::string& what);

namespace completion_detail {

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

// How one argument of a lost answer is made: an error-carrying argument carries the error, any
// other is its empty value.
template <class T>
constexpr bool carriesError() {
  if constexpr (IsResult<T>::value || std::is_same_v<T, std::optional<Error>>) {
    return true;
  } else {
    return requires(T t) { t.error = std::optional<Error>(); };
  }
}

template <class T>
T lostArgument(const Error& error) {
  if constexpr (IsResult<T>::value) {
    return T(error);
  } else if constexpr (std::is_same_v<T, std::optional<Error>>) {
    return error;
  } else if constexpr (carriesError<T>()) {
    T value{};
    value.error = error;
    return value;
  } else {
    return T{};
  }
}

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// An argument an answer may leave empty: not a handle a caller would follow (a null task).
template <class T>
constexpr bool emptyIsSafe() {
  return carriesError<T>() ||
         (std::is_default_constructible_v<T> && !std::is_pointer_v<T> && !IsSharedPtr<T>::value);
}

// A completion can be answered when it is lost if one argument carries an error and the others
// have a harmless empty value.
template <class... Args>
constexpr bool answerableWhenLost() {
  return (false || ... || carriesError<std::decay_t<Args>>()) && (true && ... && emptyIsSafe<std::decay_t<Args>>());
}

}  // namespace completion_detail

// A callback that crosses a thread or outlives its caller. It runs at most once and always on the
// main loop: called on the main loop it runs at once, called elsewhere it is posted there. When
// every copy dies uncalled it is reported lost (the test run fails) and, when one of its arguments
// carries an error (a Result, an optional Error, a record with an `error`), it is answered on the
// main loop with a "lost" error, so no screen waits forever. `abandon()` is the one deliberate way
// to drop it (a cancelled HTTP task is silent by design); `callInPlace()` the one way to run it
// elsewhere.
template <class... Args>
class Completion {
 public:
  Completion() = default;
  Completion(std::function<void(Args...)> fn, std::string what)
      : state_(fn ? std::make_shared<State>(std::move(fn), std::move(what)) : nullptr) {}

  explicit operator bool() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return static_cast<bool>(state_->fn);
  }

  template <class... A>
  void operator()(A&&... args) const {
    if (!state_) return;
    std::function<void(Args...)> fn;
    {
      std::lock_guard lock(state_->mutex);
      fn = std::exchange(state_->fn, nullptr);
    }
    if (!fn) return;
    if (RunLoop::main().isLoopThread()) {
      fn(std::forward<A>(args)...);
      return;
    }
    RunLoop::main().post(
        [fn = std::move(fn), values = std::make_tuple(std::decay_t<Args>(std::forward<A>(args))...)]() mutable {
          std::apply([&fn](auto&... v) { fn(v...); }, values);
        });
  }

  // Runs now, on the calling thread: only for a callback whose contract is to run inside a queue
  // of the callee (a store save that hands its objects over inside their own context).
  template <class... A>
  void callInPlace(A&&... args) const {
    if (!state_) return;
    std::function<void(Args...)> fn;
    {
      std::lock_guard lock(state_->mutex);
      fn = std::exchange(state_->fn, nullptr);
    }
    if (fn) fn(std::forward<A>(args)...);
  }

  void abandon() const {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->fn = nullptr;
  }

 private:
  struct State {
    State(std::function<void(Args...)> f, std::string w) : fn(std::move(f)), what(std::move(w)) {}
    ~State() {
      if (!fn) return;
      reportLostCompletion(what);
      if constexpr (completion_detail::answerableWhenLost<Args...>()) {
        RunLoop::main().post([fn = std::move(fn), error = lostCompletionError(what)] {
          fn(completion_detail::lostArgument<std::decay_t<Args>>(error)...);
        });
      }
    }
    std::mutex mutex;
    std::function<void(Args...)> fn;
    std::string what;
  };
  std::shared_ptr<State> state_;
};

}  // namespace platform
