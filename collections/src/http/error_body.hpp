#pragma once
// Every answer's body is made here: JSON records, and the one error body
// {"error": "..."} that every failure of every layer is rendered into.

#include <nlohmann/json.hpp>

#include "http/http_types.hpp"
#include "records/api_error.hpp"

namespace collections {

/// The encoded text of a JSON body, compact; invalid UTF-8 in a text is
/// replaced rather than refused.
std::shared_ptr<const std::string> encode_json(const nlohmann::ordered_json& body);

Response json_response(http::status status, const nlohmann::ordered_json& body);
Response json_response(http::status status, std::shared_ptr<const std::string> encoded);
Response error_response(const ApiError& error);

}  // namespace collections
