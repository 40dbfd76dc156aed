/*
 * Reads command arguments out of IPC payloads and formats the errors for bad ones. member finds a
 * key in the payload's JSON object; mismatch words a type or value error using describe_found. The
 * value_reader specializations range-check 64-bit integers before converting. Every error carries
 * invalid_argument and the layout built by invalid_args_text.
 */
#include "shell/args.hpp"

#include <limits>

namespace shell::args {

// Key "path", command "open" and detail "bad" give "invalid args `path` for command `open`: bad".
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view detail) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return text;
}

// Names the kind of JSON value received, adding the value itself for scalars. A binary value reads
// as a lone-surrogate string when is_lone_surrogate_string says so, otherwise as a byte array.
std::string describe_found(const nlohmann::json& found) {
  using value_t = nlohmann::json::value_t;
  switch (found.type()) {
    case value_t::null:
      return "null";
    case value_t::boolean:
      return found.get<bool>() ? "boolean `true`" : "boolean `false`";
    case value_t::number_integer:
    case value_t::number_unsigned:
      return "integer `" + found.dump() + "`";
    case value_t::number_float:
      return "floating point `" + found.dump() + "`";
    case value_t::string:
      // The string itself is quoted as JSON so control characters cannot break the line.
      return "string " + found.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case value_t::array:
      return "sequence";
    case value_t::object:
      return "map";
    case value_t::binary:
      return is_lone_surrogate_string(found) ? "string with a lone surrogate" : "byte array";
    case value_t::discarded:
      break;
  }
  return "unknown value";
}

// Unsigned values above INT64_MAX are refused rather than wrapped; 9223372036854775808 gives
// nullopt.
std::optional<std::int64_t> value_reader<std::int64_t>::read(const nlohmann::json& j) {
  if (j.is_number_unsigned() &&
      j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return j.get<std::int64_t>();
}

std::optional<std::uint64_t> value_reader<std::uint64_t>::read(const nlohmann::json& j) {
  // A negative signed integer is refused, so -1 gives nullopt instead of a huge unsigned value.
  if (!j.is_number_unsigned() && j.get<std::int64_t>() < 0) return std::nullopt;
  return j.get<std::uint64_t>();
}

namespace detail {

// A JSON value that is not an object has no members here. A required key then fails as missing,
// while an optional one yields a null pointer, meaning absent. A bytes payload fails for any key.
result<const nlohmann::json*> member(const payload& args, std::string_view command,
                                     std::string_view key, bool required) {
  const nlohmann::json* json = args.json();
  if (json == nullptr) {
    std::string detail = "command ";
    detail.append(command).append(" expected a value for key ").append(key);
    detail.append(" but the IPC call used a bytes payload");
    return error{error_code::invalid_argument, invalid_args_text(key, command, detail)};
  }
  const nlohmann::json* found = nullptr;
  if (json->is_object()) {
    auto it = json->find(key);
    if (it != json->end()) found = &*it;
  }
  if (found == nullptr && required) {
    std::string detail = "command ";
    detail.append(command).append(" missing required key ").append(key);
    return error{error_code::invalid_argument, invalid_args_text(key, command, detail)};
  }
  return found;
}

// kind_ok picks the wording: "invalid value" when the JSON kind was right but the value was not,
// "invalid type" otherwise. For example: "invalid value: integer `300`, expected ...".
error mismatch(const nlohmann::json& found, std::string_view expected, bool kind_ok,
               std::string_view command, std::string_view key) {
  std::string detail = kind_ok ? "invalid value: " : "invalid type: ";
  detail.append(describe_found(found)).append(", expected ").append(expected);
  return error{error_code::invalid_argument, invalid_args_text(key, command, detail)};
}

}  // namespace detail
}  // namespace shell::args
