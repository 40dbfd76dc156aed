#pragma once
// One JSON object on one line, for --log-format json: the fields in the order
// given, texts escaped as JSON wants (a control character or a quote in a
// field cannot end the line or the object), bytes that are not UTF-8 replaced.

#include <nlohmann/json.hpp>
#include <string>

namespace collections {

/// The object as one line, with its newline.
inline std::string json_log_line(const nlohmann::ordered_json& fields) {
  return fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace collections
