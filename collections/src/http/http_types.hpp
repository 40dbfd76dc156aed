#pragma once
// The request and response types the service's HTTP layer works with.

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>

#include "http/shared_body.hpp"

namespace collections {

namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using Response = http::response<SharedBody>;

/// Hands a finished response back to its connection; may be called from any
/// thread, exactly once per request.
using Respond = std::function<void(Response)>;

}  // namespace collections
