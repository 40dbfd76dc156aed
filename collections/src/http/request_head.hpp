#pragma once
// What the service demands of a request's head before it reads a body: one
// valid Host, framing it can trust, and expectations it can meet. The parser
// checks the syntax; these are the rules of HTTP/1.1 on top of it that decide
// whether the bytes after the head can be read as this request's body.

#include <boost/beast/http/message.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "records/api_error.hpp"

namespace collections {

/// The refusal a request head earns, or nothing when its body may be read.
/// A refused request's connection must be closed: what follows the head
/// cannot be trusted to be the next request.
std::optional<ApiError> check_request_head(const boost::beast::http::request_header<>& head);

/// The origin-form ("/path?query") of an absolute-form target
/// ("http://host:port/path?query"), or nothing when target is not in
/// absolute form. A target of another scheme, or with a user or an invalid
/// host, comes back as an empty string, which no route matches as valid.
std::optional<std::string> origin_form_of(std::string_view target);

/// Whether the client asked for "100 Continue" before it sends the body.
bool expects_continue(const boost::beast::http::request_header<>& head);

/// uri-host [ ":" port ], as a Host field or an authority may carry it.
bool is_valid_host(std::string_view host);

}  // namespace collections
