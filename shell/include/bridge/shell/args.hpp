// Reading a command's named arguments, with the error texts pages receive.
//
//   auto name = shell::args::get<std::string>(inv.args, "greet", "name");
//   if (!name) return respond_error(name.error().message);
//
// A failure reads "invalid args `{key}` for command `{command}`: {detail}" where
// the detail is one of
//   "command {command} expected a value for key {key} but the IPC call used a bytes payload"
//   "command {command} missing required key {key}"  (also when the JSON is not an object)
//   "invalid type: {what was found}, expected {what was wanted}"
//   "invalid value: {what was found}, expected {what was wanted}"  (number out of range)
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "shell/payload.hpp"
#include "shell/result.hpp"

namespace shell::args {

/// "invalid args `{key}` for command `{command}`: {detail}".
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view detail);

/// How a JSON value is named in a mismatch text: "integer `42`", "floating point `1.5`",
/// "string \"x\"", "boolean `true`", "null", "sequence", "map", "string with a lone surrogate".
std::string describe_found(const nlohmann::json& found);

/// How to read one argument type from JSON. Specialised below for the supported types.
template <typename T>
struct value_reader;

template <>
struct value_reader<std::string> {
  static constexpr std::string_view expected = "a string";
  static bool kind_matches(const nlohmann::json& j) { return j.is_string(); }
  static std::optional<std::string> read(const nlohmann::json& j) { return j.get<std::string>(); }
};

template <>
struct value_reader<bool> {
  static constexpr std::string_view expected = "a boolean";
  static bool kind_matches(const nlohmann::json& j) { return j.is_boolean(); }
  static std::optional<bool> read(const nlohmann::json& j) { return j.get<bool>(); }
};

template <>
struct value_reader<double> {
  static constexpr std::string_view expected = "f64";
  static bool kind_matches(const nlohmann::json& j) { return j.is_number(); }
  static std::optional<double> read(const nlohmann::json& j) { return j.get<double>(); }
};

template <>
struct value_reader<std::int64_t> {
  static constexpr std::string_view expected = "i64";
  static bool kind_matches(const nlohmann::json& j) { return j.is_number_integer(); }
  static std::optional<std::int64_t> read(const nlohmann::json& j);
};

template <>
struct value_reader<std::uint64_t> {
  static constexpr std::string_view expected = "u64";
  static bool kind_matches(const nlohmann::json& j) { return j.is_number_integer(); }
  static std::optional<std::uint64_t> read(const nlohmann::json& j);
};

/// Any JSON value, taken as it is, unless it holds a string with a lone
/// surrogate anywhere: passed on (to another page, say), that string would
/// arrive as a binary object instead of the text that was sent.
template <>
struct value_reader<nlohmann::json> {
  static constexpr std::string_view expected = "any value";
  static bool kind_matches(const nlohmann::json& j) {
    return find_lone_surrogate_string(j) == nullptr;
  }
  static std::optional<nlohmann::json> read(const nlohmann::json& j) { return j; }
  /// What a mismatch names: the offending string, not its container.
  static const nlohmann::json& culprit(const nlohmann::json& j) {
    return *find_lone_surrogate_string(j);
  }
};

namespace detail {
/// The member `key` of the payload's object: an error for a bytes payload, for a
/// missing key when `required` (or a non-object), else the member or nullptr.
result<const nlohmann::json*> member(const payload& args, std::string_view command,
                                     std::string_view key, bool required);
/// The full error for a member of the wrong JSON type (`kind_ok` false) or out of range.
error mismatch(const nlohmann::json& found, std::string_view expected, bool kind_ok,
               std::string_view command, std::string_view key);

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

template <typename T>
result<T> convert(const nlohmann::json& value, std::string_view command, std::string_view key) {
  using reader = value_reader<T>;
  const bool kind_ok = reader::kind_matches(value);
  if (kind_ok) {
    if (auto read = reader::read(value)) return std::move(*read);
  }
  if constexpr (requires { reader::culprit(value); }) {
    if (!kind_ok) return mismatch(reader::culprit(value), reader::expected, false, command, key);
  }
  return mismatch(value, reader::expected, kind_ok, command, key);
}
}  // namespace detail

/// Reads argument `key` of `command` as a `T`: std::string, bool, double, std::int64_t,
/// std::uint64_t, nlohmann::json, or std::optional of one of them (missing or null → nullopt).
template <typename T>
result<T> get(const payload& args, std::string_view command, std::string_view key) {
  if constexpr (detail::is_optional<T>::value) {
    auto found = detail::member(args, command, key, false);
    if (!found) return std::move(found).error();
    if (*found == nullptr || (*found)->is_null()) return T{};
    auto inner = detail::convert<typename T::value_type>(**found, command, key);
    if (!inner) return std::move(inner).error();
    return T{std::move(inner).value()};
  } else {
    auto found = detail::member(args, command, key, true);
    if (!found) return std::move(found).error();
    return detail::convert<T>(**found, command, key);
  }
}

}  // namespace shell::args
