/*
 * Turns the Idempotency-Key header into one of three results: no key, one checked key, or a 400
 * that says what is wrong.
 */
#include "api/idempotency_header.hpp"

#include <string>

#include "payments/idempotency_key.hpp"

namespace collections {

Result<std::optional<std::string>> read_idempotency_key(const Request& request) {
  const auto count = request.count(kIdempotencyKeyHeader);
  // A missing header is not an error: the payment goes ahead without a key.
  if (count == 0) return std::optional<std::string>();
  if (count > 1)
    return ApiError{400, "Send one Idempotency-Key header, not " + std::to_string(count)};
  const auto value = request[kIdempotencyKeyHeader];
  if (!is_idempotency_key(value)) {
    return ApiError{400, "The Idempotency-Key must be 1 to " +
                             std::to_string(kMaxIdempotencyKeyLength) +
                             " visible ASCII characters, such as a UUID"};
  }
  return std::optional<std::string>(std::string(value));
}

}  // namespace collections
