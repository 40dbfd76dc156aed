#pragma once
// A whole error answer as bytes, for the few refusals written straight to a
// socket rather than through a session: a newcomer turned away because every
// connection is busy, and plain HTTP sent to the HTTPS port. The connection
// closes after it.

#include <string>
#include <string_view>

namespace collections {

/// "HTTP/1.1 <status> <reason>" with the JSON error body {"error": message}.
std::string closing_answer(int status, std::string_view message);

}  // namespace collections
