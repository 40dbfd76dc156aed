#pragma once
// The one way a request fails: an HTTP status and a message for the agent.
// Every layer returns these; only error_body.hpp turns them into an answer.

#include <string>
#include <utility>
#include <variant>

namespace collections {

struct ApiError {
  int status;
  std::string message;
};

/// A value or the ApiError that stands in its place.
template <typename T>
class Result {
 public:
  Result(T value)
      : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor): returned by value
  Result(ApiError error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const T& value() const { return std::get<T>(state_); }
  T& value() { return std::get<T>(state_); }
  [[nodiscard]] const ApiError& error() const { return std::get<ApiError>(state_); }

 private:
  std::variant<T, ApiError> state_;
};

}  // namespace collections
