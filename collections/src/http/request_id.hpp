#pragma once
// Every request has an id, echoed in its answer (X-Request-Id) and written in
// each log line about it, so that one request can be followed from a desk
// through HAProxy to the service's logs. A client's own id is kept when it is
// safe to write into a log line and a header; any other is replaced.

#include <string>
#include <string_view>

namespace collections {

inline constexpr const char* kRequestIdHeader = "X-Request-Id";
/// Longest id kept from a client: room for a UUID, a trace id, a prefix.
inline constexpr std::size_t kMaxRequestIdBytes = 64;

/// True for 1 to kMaxRequestIdBytes of ASCII letters, digits and - _ . : / + =.
bool well_formed_request_id(std::string_view id);

/// A fresh id: 32 random hexadecimal digits.
std::string new_request_id();

/// offered when well formed, else a fresh id.
std::string request_id_for(std::string_view offered);

}  // namespace collections
