#include "http/error_body.hpp"

namespace collections {

std::shared_ptr<const std::string> encode_json(const nlohmann::ordered_json& body) {
  // replace: a text with invalid UTF-8 from the database must not stop the answer.
  return std::make_shared<const std::string>(
      body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

Response json_response(http::status status, const nlohmann::ordered_json& body) {
  return json_response(status, encode_json(body));
}

Response json_response(http::status status, std::shared_ptr<const std::string> encoded) {
  Response response{status, 11};
  response.set(http::field::content_type, "application/json; charset=utf-8");
  // Invoices and receipts name patients: no cache on the way may keep them.
  response.set(http::field::cache_control, "no-store");
  response.body() = std::move(encoded);
  return response;
}

Response error_response(const ApiError& error) {
  return json_response(static_cast<http::status>(error.status),
                       nlohmann::ordered_json{{"error", error.message}});
}

}  // namespace collections
