#pragma once
// The shape check of a payment request: everything that can be judged from
// the request alone, before the database is asked anything.

#include <string>

#include "payments/request_body.hpp"
#include "records/api_error.hpp"
#include "records/money.hpp"

namespace collections {

struct PaymentRequest {
  std::string invoice_id;
  std::string channel;
  Pesewas amount = 0;
  bool amount_too_large = false;  // above any possible balance; refused with the balance
  std::string reference;
  std::string agent;
};

/// Longest agent name and payment reference, in characters; enough for a
/// full name or a MoMo transaction ID / POS slip number with room to spare.
inline constexpr std::size_t kMaxAgentLength = 100;
inline constexpr std::size_t kMaxReferenceLength = 120;

/// Turns the decoded body into a PaymentRequest, or a 400 naming the first
/// member the agent must correct. Members the desk does not send are ignored.
Result<PaymentRequest> validate_payment(const DecodedBody& body);

/// True when text is empty or white space only.
bool is_blank(std::string_view text);

/// Text without surrounding white space.
std::string_view trim(std::string_view text);

}  // namespace collections
