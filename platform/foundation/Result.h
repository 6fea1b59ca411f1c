/*
 * Carries either a value or an `Error` out of a call, so failure travels by return value. Callers
 * test `ok()` before they read either side. The macros at the end do that test and pass the error
 * up, whatever value type the enclosing function's own `Result` has.
 */
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "platform/foundation/Error.h"

namespace platform {

// A value or the error that kept it from being made.
template <class T>
class [[nodiscard]] Result {
 public:
  // Implicit, like the one below, so a function can return a plain value or an `Error`. The side
  // is picked by index, which `ok()` reads back.
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Throws std::bad_variant_access when an error is held.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const& { return std::get<1>(v_); }
  Error&& error() && { return std::get<1>(std::move(v_)); }

  // Copies the held value, so T must be copyable.
  T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // After success this is a default-made `Error` and nothing throws, unlike the template above.
  const Error& error() const& { return error_; }
  Error&& error() && { return std::move(error_); }

 private:
  Error error_;
  bool ok_ = true;
};

inline Result<void> success() { return {}; }

}  // namespace platform

#define MZ_CONCAT_INNER(a, b) a##b
#define MZ_CONCAT(a, b) MZ_CONCAT_INNER(a, b)

// MZ_TRY(auto x, makeX()); returns the error from the enclosing function, else binds the value.
#define MZ_TRY(decl, expr)                                                     \
  auto MZ_CONCAT(mz_try_, __LINE__) = (expr);                                  \
  if (!MZ_CONCAT(mz_try_, __LINE__)) return std::move(MZ_CONCAT(mz_try_, __LINE__)).error(); \
  decl = std::move(MZ_CONCAT(mz_try_, __LINE__)).value()

// MZ_TRY_VOID(doThing()); returns the error from the enclosing function.
#define MZ_TRY_VOID(expr)                                                      \
  do {                                                                         \
    auto mz_try_void_ = (expr);                                                \
    if (!mz_try_void_) return std::move(mz_try_void_).error();                 \
  } while (0)
