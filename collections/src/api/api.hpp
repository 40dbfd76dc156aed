#pragma once
// The front door of the HTTP API: checks what every request has in common
// (path, origin, sign-in, method, content type), answers preflights, passes
// the rest to the route handlers and adds the CORS headers to every answer.

#include <optional>
#include <string_view>

#include "api/cors.hpp"
#include "api/routes.hpp"
#include "http/handler.hpp"
#include "http/http_types.hpp"
#include "sign_in/bearer_guard.hpp"

namespace collections {

class Api final : public Handler {
 public:
  /// guard: checks the bearer token of every request under /api/ but a
  /// preflight; null when the service checks no tokens.
  Api(Routes& routes, CorsPolicy cors, const BearerGuard* guard = nullptr);

  /// Answers request through respond, exactly once, possibly on another thread.
  void handle(Request& request, Respond respond) override;

  /// Names the request's origin on an answer when the origin is allowed, and
  /// says that answers vary by origin: done to every answer of handle(), and
  /// to the refusals a connection makes before a request gets there.
  void grant(const http::request_header<>& request, Response& response) const override;

 private:
  void grant(std::optional<std::string_view> origin, Response& response) const;

  Routes& routes_;
  CorsPolicy cors_;
  const BearerGuard* guard_;
};

}  // namespace collections
