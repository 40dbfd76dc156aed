/*
 * Reads a decoded body in a fixed order: invoiceId, channel, amount, reference, agent. It stops at
 * the first member that is missing, of the wrong JSON kind or out of bounds, and answers 400 with
 * a message the agent can act on. Values are kept as sent, not trimmed, and length limits count
 * UTF-8 characters.
 */
#include "payments/payment_validation.hpp"

#include <algorithm>

#include "records/records.hpp"

namespace collections {
namespace {

constexpr std::string_view kSpace = " \t\r\n\f\v";

ApiError bad(std::string message) { return {400, std::move(message)}; }

const JsonMember* member(const DecodedBody& body, std::string_view name) {
  const auto it = body.members.find(name);
  return it == body.members.end() ? nullptr : &it->second;
}

const std::string* string_member(const DecodedBody& body, std::string_view name) {
  const auto* m = member(body, name);
  return m && m->kind == JsonMember::Kind::string ? &m->text : nullptr;
}

// Characters, not bytes: the names and references are UTF-8.
std::size_t characters(std::string_view text) {
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "Kɔfi" is five bytes but
  // four characters.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

bool is_blank(std::string_view text) { return text.find_first_not_of(kSpace) == text.npos; }

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kSpace);
  if (first == text.npos) return {};
  // For "  a b \n", first is 2 and the last non-space is at 4, giving "a b". Empty or all-space
  // text gives an empty view.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

Result<PaymentRequest> validate_payment(const DecodedBody& body) {
  // A decoder error (invalid JSON, a repeated member, or a top level that is not an object) comes
  // back unchanged as the 400.
  if (!body.error.empty()) return bad(body.error);
  PaymentRequest request;

  const auto* invoice = string_member(body, "invoiceId");
  if (!invoice || is_blank(*invoice)) {
    return bad("invoiceId must be the invoice number, such as INV-2024-00847");
  }
  request.invoice_id = *invoice;

  const auto* channel = string_member(body, "channel");
  if (!channel || std::find(kChannels.begin(), kChannels.end(), *channel) == kChannels.end()) {
    return bad(R"(channel must be "cash", "card" or "momo")");
  }
  request.channel = *channel;

  const auto* amount = member(body, "amount");
  if (!amount || amount->kind != JsonMember::Kind::number) {
    return bad("amount must be a number of cedis, such as 150.50");
  }
  const auto parsed = parse_amount(amount->text);
  switch (parsed.error) {
    case AmountError::not_positive:
      return bad("amount must be above 0");
    case AmountError::fraction_of_pesewa:
      return bad("amount must have at most two decimals");
    // An oversized amount is not refused here. The request goes on flagged, with amount left at 0,
    // so that it is refused together with the invoice's balance.
    case AmountError::too_large:
      request.amount_too_large = true;
      break;
    case AmountError::none:
      request.amount = parsed.pesewas;
      break;
  }

  const auto* reference = string_member(body, "reference");
  // An empty string passes, since a payment may have no reference; only a missing member or one
  // that is not a string fails.
  if (!reference) return bad("reference must be a string; send \"\" when there is none");
  if (characters(*reference) > kMaxReferenceLength) {
    return bad("reference must be at most " + std::to_string(kMaxReferenceLength) + " characters");
  }
  request.reference = *reference;

  const auto* agent = string_member(body, "agent");
  if (!agent || is_blank(*agent)) return bad("agent must be the name of the signed-in agent");
  if (characters(*agent) > kMaxAgentLength) {
    return bad("agent must be at most " + std::to_string(kMaxAgentLength) + " characters");
  }
  request.agent = *agent;
  return request;
}

}  // namespace collections
