/*
 * Runs each request through a fixed order of checks: the request path, the origin, the bearer
 * token for /api paths, whether the route exists, the preflight or OPTIONS answer, the method and
 * the JSON content type, and only then Routes. Every answer passes through one wrapper that adds
 * the CORS grant before it calls respond, whether a check here produced the answer or a route
 * handler did so later on another thread. Exceptions from the guard or the route handlers become
 * logged 500 answers.
 */
#include "api/api.hpp"

#include <variant>

#include "api/router.hpp"
#include "http/error_body.hpp"
#include "logs/failure_log.hpp"

namespace collections {
namespace {

// Compares only the media type, cut before any ";" parameters and with trailing blanks removed,
// and ignores case: "Application/JSON; charset=utf-8" passes, while an absent or empty header does
// not.
bool is_json(std::string_view content_type) {
  const auto media = content_type.substr(0, content_type.find(';'));
  const auto end = media.find_last_not_of(" \t");
  const auto type = media.substr(0, end == media.npos ? 0 : end + 1);
  return boost::beast::iequals(type, "application/json");
}

// The origin is named by the answer wrapper in handle(), as on every answer to
// an allowed origin.
Response preflight_answer(const char* methods) {
  Response response{http::status::no_content, 11};
  response.set(http::field::access_control_allow_methods, methods);
  response.set(http::field::access_control_allow_headers, kAllowedRequestHeaders);
  // The desk asks before every request; let the browser reuse the answer for 10 minutes.
  response.set(http::field::access_control_max_age, "600");
  response.set(http::field::vary,
               "Origin, Access-Control-Request-Method, Access-Control-Request-Headers");
  return response;
}

}  // namespace

Api::Api(Routes& routes, CorsPolicy cors, const BearerGuard* guard)
    : routes_(routes), cors_(std::move(cors)), guard_(guard) {}

void Api::grant(const http::request_header<>& request, Response& response) const {
  const auto origin = request.find(http::field::origin);
  grant(origin == request.end() ? std::nullopt : std::optional(origin->value()), response);
}

void Api::grant(std::optional<std::string_view> origin, Response& response) const {
  // Every answer to an allowed origin names that origin; others get no grant.
  if (origin && cors_.allows(*origin)) {
    response.set(http::field::access_control_allow_origin, *origin);
  }
  // A Vary that is already set, such as the one preflight_answer sets, is kept as it is.
  if (response.find(http::field::vary) == response.end()) response.set(http::field::vary, "Origin");
}

void Api::handle(Request& request, Respond respond) {
  const std::string origin(request[http::field::origin]);
  const bool cross_origin = request.find(http::field::origin) != request.end();
  // The answer may come from another thread after request is gone: keep the origin.
  auto answer = [this, origin, cross_origin, respond = std::move(respond)](Response response) {
    grant(cross_origin ? std::optional<std::string_view>(origin) : std::nullopt, response);
    respond(std::move(response));
  };

  const auto target = match_target(request.target());
  const std::string path(request.target().substr(0, request.target().find('?')));
  // A malformed target is refused before the origin or the token are looked at.
  if (!target.valid) return answer(error_response({400, "The request path is malformed"}));
  // A disallowed origin gets a 403 and, through grant, no Allow-Origin header, so the browser does
  // not let the page read the refusal.
  if (cross_origin && !cors_.allows(origin)) {
    return answer(error_response({403, "The origin " + origin + " may not use this service"}));
  }
  const auto requested = request.find(http::field::access_control_request_method);
  // A preflight needs all three: OPTIONS, an Origin and Access-Control-Request-Method. An OPTIONS
  // without them gets the plain OPTIONS answer below.
  const bool preflight =
      request.method() == http::verb::options && cross_origin && requested != request.end();

  // Sign-in before anything that tells which paths and methods exist. A
  // browser sends its preflight without credentials, so that one passes.
  Caller caller;
  if (guard_ && !preflight && (path == "/api" || path.starts_with("/api/"))) {
    std::variant<Caller, Response> admitted;
    try {
      admitted = guard_->admit(request);
    } catch (const std::exception& e) {  // the JOSE library out of memory
      log_failure(request.method_string(), request.target(), 500, e.what());
      return answer(error_response({500, "The service could not check the sign-in"}));
    }
    // The guard returns either the caller or a finished refusal; a refusal is sent as it is and
    // the request goes no further.
    if (auto* refusal = std::get_if<Response>(&admitted)) return answer(std::move(*refusal));
    caller = std::get<Caller>(std::move(admitted));
  }

  if (!target.match) return answer(error_response({404, "There is no endpoint " + path}));
  const auto& match = *target.match;

  if (request.method() == http::verb::options) {
    // An OPTIONS that is not a preflight lists the path's methods in Allow, with OPTIONS added.
    if (!preflight) {
      Response response{http::status::no_content, 11};
      response.set(http::field::allow, std::string(match.methods) + ", OPTIONS");
      return answer(std::move(response));
    }
    // Refuses a preflight whose requested method is not on the path's list or that asks for a
    // header outside kAllowedRequestHeaders.
    if (auto refusal = cors_.refuse_preflight(requested->value(),
                                              request[http::field::access_control_request_headers],
                                              match.methods)) {
      return answer(error_response({403, *refusal}));
    }
    return answer(preflight_answer(match.methods));
  }

  const std::string method(request.method_string());
  // HEAD is on no path's list, so it gets a 405 here like any other unlisted method.
  if (!method_listed(match.methods, method)) {
    auto response = error_response({405, method + " is not allowed on " + path});
    response.set(http::field::allow, std::string(match.methods) + ", OPTIONS");
    return answer(std::move(response));
  }
  // Only POST bodies must be JSON; a GET is passed on whatever its Content-Type.
  if (request.method() == http::verb::post && !is_json(request[http::field::content_type])) {
    return answer(error_response(
        {415, "Send the request body as JSON with the header Content-Type: application/json"}));
  }

  try {
    // An exception thrown from the handler on this thread becomes a logged 500.
    routes_.handle(match, request, caller, answer);
  } catch (const std::exception& e) {
    log_failure(request.method_string(), request.target(), 500, e.what());
    answer(error_response({500, "The service could not answer this request"}));
  }
}

}  // namespace collections
