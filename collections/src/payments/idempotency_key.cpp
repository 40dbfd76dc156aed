/*
 * Accepts 1 to kMaxIdempotencyKeyLength bytes in 0x21–0x7E; non-ASCII bytes fail whether char is
 * signed or not.
 */
#include "payments/idempotency_key.hpp"

#include <algorithm>

namespace collections {

bool is_idempotency_key(std::string_view key) {
  return !key.empty() && key.size() <= kMaxIdempotencyKeyLength &&
         std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
}

}  // namespace collections
