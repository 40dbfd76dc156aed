#pragma once
// The front door of the HTTP API: checks what every request has in common
// (path, origin, method, content type), answers preflights, passes the rest
// to the route handlers and adds the CORS headers to every answer.

#include "cors.hpp"
#include "http_types.hpp"
#include "routes.hpp"

namespace collections {

class Api {
 public:
  Api(Routes& routes, CorsPolicy cors);

  /// Answers request through respond, exactly once, possibly on another thread.
  void handle(Request& request, Respond respond);

 private:
  Routes& routes_;
  CorsPolicy cors_;
};

}  // namespace collections
