/*
 * Builds a complete HTTP/1.1 error response as raw bytes: the status line with the standard reason
 * phrase, fixed no-store, nosniff and close headers, and a JSON error body whose size sets
 * Content-Length.
 */
#include "http/closing_answer.hpp"

#include <boost/beast/http/status.hpp>

#include "http/error_body.hpp"

namespace collections {

std::string closing_answer(int status, std::string_view message) {
  const auto body = encode_json(nlohmann::ordered_json{{"error", message}});
  const auto reason = http::obsolete_reason(static_cast<http::status>(status));
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  answer +=
      "Content-Type: application/json; charset=utf-8\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "Cache-Control: no-store\r\n"
      "Connection: close\r\n";
  // Only 503 adds Retry-After: 1, telling the client it may try again a second later.
  if (status == 503) answer += "Retry-After: 1\r\n";
  answer += "Content-Length: " + std::to_string(body->size()) + "\r\n\r\n" + *body;
  return answer;
}

}  // namespace collections
