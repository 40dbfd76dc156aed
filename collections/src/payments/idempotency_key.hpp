#pragma once
// The Idempotency-Key request header of a payment: a client's own name for
// one intended payment, so that sending it again after a lost answer records
// nothing new (see CollectionsService::record_payment).

#include <cstddef>
#include <string_view>

#include "records/clock.hpp"

namespace collections {

inline constexpr std::string_view kIdempotencyKeyHeader = "Idempotency-Key";

/// Longest key, in bytes: room for a UUID, a ULID or a client's own scheme.
inline constexpr std::size_t kMaxIdempotencyKeyLength = 255;

/// How long a key is remembered after its payment, at least. A desk retries
/// within minutes; a day also covers a desk that was offline overnight.
inline constexpr Millis kIdempotencyKeyRetention = 24LL * 60 * 60 * 1000;

/// True for 1 to 255 visible ASCII characters (0x21 to 0x7E): no blank, no
/// control character, nothing beyond ASCII.
bool is_idempotency_key(std::string_view key);

}  // namespace collections
