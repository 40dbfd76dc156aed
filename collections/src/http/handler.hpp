#pragma once
// What a connection hands its requests to: the API above the HTTP edge
// (api/api.hpp) implements it, so the edge knows nothing of routes or sign-in.

#include "http/http_types.hpp"

namespace collections {

class Handler {
 public:
  Handler() = default;
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;
  Handler(Handler&&) = delete;
  Handler& operator=(Handler&&) = delete;

  /// Answers request through respond, exactly once, possibly on another thread.
  virtual void handle(Request& request, Respond respond) = 0;
  /// Adds what every answer to this request carries (such as its CORS
  /// headers) to a refusal the connection makes before handle() is reached.
  virtual void grant(const http::request_header<>& request, Response& response) const = 0;

 protected:
  ~Handler() = default;
};

}  // namespace collections
