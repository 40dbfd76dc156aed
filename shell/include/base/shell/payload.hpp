// What a page passed as a command's arguments.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>
#include <vector>

namespace shell {

/// The binary subtype that marks a string value whose JSON text held a lone
/// UTF-16 surrogate escape ("\ud800" with no partner). Such a string has no
/// UTF-8 form, and replacing the surrogate would change what the page sent, so
/// the bridge keeps it as a binary value (a type no JSON text produces) and
/// every read of it as a string fails.
inline constexpr std::uint64_t lone_surrogate_subtype = 0xd800;

/// The marked value for a string with a lone surrogate; `replaced` is its
/// text with each lone surrogate as U+FFFD, kept for diagnostics only.
nlohmann::json lone_surrogate_string(std::string_view replaced);
/// Whether `value` is such a marked string.
bool is_lone_surrogate_string(const nlohmann::json& value);
/// The first marked string found in `value` (itself or any element, at any
/// depth), or nullptr.
const nlohmann::json* find_lone_surrogate_string(const nlohmann::json& value);

/// Raw bytes sent by a page instead of named arguments (an ArrayBuffer or Uint8Array).
using byte_buffer = std::vector<std::uint8_t>;

/// A command's arguments: a JSON value (normally an object of named
/// arguments) or a raw-bytes body.
class payload {
 public:
  /// An empty JSON object: a call without arguments.
  payload() : value_(nlohmann::json::object()) {}
  payload(nlohmann::json json) : value_(std::move(json)) {}  // NOLINT: implicit by design
  payload(byte_buffer bytes) : value_(std::move(bytes)) {}   // NOLINT

  [[nodiscard]] bool is_json() const noexcept { return value_.index() == 0; }
  [[nodiscard]] bool is_bytes() const noexcept { return value_.index() == 1; }
  /// The JSON value, or nullptr for a bytes payload.
  [[nodiscard]] const nlohmann::json* json() const noexcept { return std::get_if<0>(&value_); }
  /// The bytes, or nullptr for a JSON payload.
  [[nodiscard]] const byte_buffer* bytes() const noexcept { return std::get_if<1>(&value_); }

  friend bool operator==(const payload&, const payload&) = default;

 private:
  std::variant<nlohmann::json, byte_buffer> value_;
};

}  // namespace shell
