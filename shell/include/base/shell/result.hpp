// A value or an error, for calls that can fail without it being fatal.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace shell {

/// What went wrong, coarsely; the message carries the detail meant for people.
enum class error_code {
  invalid_argument,  ///< the caller passed something malformed
  not_found,         ///< the thing asked for does not exist
  not_allowed,       ///< refused by a permission check
  unsupported,       ///< the platform cannot do this
  internal,          ///< a fault of the shell or of the platform
};

/// An error: a coarse code plus a message shown verbatim to the caller.
struct error {
  error_code code = error_code::internal;
  std::string message;

  friend bool operator==(const error&, const error&) = default;
};

/// Either a `T` or an `error`. Construct from a value or from an `error`;
/// test with `ok()` (or `bool`), then read `value()` or `error()`.
template <typename T>
class result {
 public:
  result(T value)
      : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  result(shell::error err) : state_(std::in_place_index<1>, std::move(err)) {}  // NOLINT

  static result failure(error_code code, std::string message) {
    return result(shell::error{code, std::move(message)});
  }

  [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  [[nodiscard]] const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  [[nodiscard]] T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  [[nodiscard]] T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  [[nodiscard]] const shell::error& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }
  [[nodiscard]] shell::error&& error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

  /// The value, or `fallback` when this holds an error.
  template <typename U>
  [[nodiscard]] T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  std::variant<T, shell::error> state_;
};

/// A result that carries no value: success, or an error.
template <>
class result<void> {
 public:
  result() = default;
  result(shell::error err) : error_(std::move(err)), failed_(true) {}  // NOLINT

  static result failure(error_code code, std::string message) {
    return result(shell::error{code, std::move(message)});
  }

  [[nodiscard]] bool ok() const noexcept { return !failed_; }
  explicit operator bool() const noexcept { return ok(); }
  [[nodiscard]] const shell::error& error() const& {
    assert(!ok());
    return error_;
  }

 private:
  shell::error error_;
  bool failed_ = false;
};

}  // namespace shell
