#pragma once
// Reading the Idempotency-Key header off a payment request (what a key may
// be, and how long it is kept, is payments/idempotency_key.hpp).

#include <optional>
#include <string>

#include "http/http_types.hpp"
#include "records/api_error.hpp"

namespace collections {

/// The request's key: nullopt when it sends none, a 400 when the field is
/// malformed or sent more than once (which of two keys is meant is unknowable).
Result<std::optional<std::string>> read_idempotency_key(const Request& request);

}  // namespace collections
