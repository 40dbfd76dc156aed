#pragma once
// What makes two payment requests the same payment, for a retried request
// under one idempotency key.

#include <string>

#include "payments/payment_validation.hpp"

namespace collections {

/// The SHA-256, in lower-case hex, of the request's canonical form: each
/// member the service reads, length-prefixed, with the amount in pesewas. Two
/// bodies that differ only in member order, number spelling ("150" and
/// "1.5e2") or members the service ignores give the same fingerprint.
std::string payment_fingerprint(const PaymentRequest& request);

}  // namespace collections
