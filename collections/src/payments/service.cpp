/*
 * Applies the service's rules on top of a Store. Lookups read it directly. record_payment
 * validates the body and checks the agent first, then does every balance and key check and every
 * write inside one store_.write call, so they share a single database transaction. The clock is
 * injected, so payment times and key pruning follow whatever clock the caller supplies.
 */
#include "payments/service.hpp"

#include "payments/idempotency_key.hpp"
#include "payments/payment_fingerprint.hpp"

namespace collections {
namespace {

// One hour in milliseconds: 60 × 60 × 1000 = 3,600,000.
constexpr Millis kKeyPruneInterval = 60LL * 60 * 1000;

// The name on a payment is the signed-in agent's, character for character.
std::optional<ApiError> refuse_agent(const Caller& caller, const std::string& agent) {
  // A caller that is not signed in is not checked here, so any agent name passes.
  if (!caller.signed_in) return std::nullopt;
  if (!caller.username) {
    return ApiError{403, "This sign-in names no agent, so it cannot record payments"};
  }
  if (*caller.username != agent) {
    return ApiError{403, "This sign-in may record payments only as " + *caller.username};
  }
  return std::nullopt;
}

}  // namespace

CollectionsService::CollectionsService(Store& store, Clock clock)
    : store_(store), clock_(std::move(clock)) {}

// Tries three lookups in order and returns the first hit: the text as an invoice number, then as a
// patient ID for that patient's oldest open invoice, then for their newest. A patient whose
// invoices are all paid gets the latest one rather than a 404.
Result<Invoice> CollectionsService::find_invoice(std::string_view query) {
  const auto key = trim(query);
  if (key.empty()) return ApiError{400, "Enter an invoice number or patient ID"};
  if (auto invoice = store_.invoice(key)) return *invoice;
  if (auto open = store_.oldest_open_invoice_of(key)) return *open;
  if (auto latest = store_.newest_invoice_of(key)) return *latest;
  return ApiError{404, "No invoice found for " + std::string(key)};
}

Result<Transaction> CollectionsService::find_transaction(std::string_view reference) {
  const auto key = trim(reference);
  if (key.empty()) return ApiError{400, "Enter a transaction reference, such as TXN-00001"};
  if (auto found = store_.transaction(key)) return *found;
  return ApiError{404, "No transaction found for " + std::string(key)};
}

UtcDay CollectionsService::today() const { return utc_day_of(clock_()); }

std::vector<Transaction> CollectionsService::transactions_on(const UtcDay& day) {
  return store_.transactions_between(day.start, day.end);
}

DaySummary CollectionsService::summary_of(const UtcDay& day) {
  const auto totals = store_.channel_totals_between(day.start, day.end);
  DaySummary summary{day.date, {}};
  // Builds one entry per channel in kChannels order, with zero totals for a channel that took
  // nothing that day, so the summary always lists the same channels.
  for (const char* channel : kChannels) {
    ChannelTotal entry{channel, 0, 0};
    for (const auto& t : totals) {
      if (t.channel == channel) entry = t;
    }
    summary.channels.push_back(entry);
  }
  return summary;
}

Result<RecordedPayment> CollectionsService::record_payment(
    const DecodedBody& body, const std::optional<std::string>& idempotency_key,
    const Caller& caller) {
  auto validated = validate_payment(body);
  if (!validated) return validated.error();
  const auto& request = validated.value();
  if (auto refusal = refuse_agent(caller, request.agent)) return *refusal;
  // The fingerprint is computed only when a key is given. Without a key it stays empty and is
  // never compared.
  const auto fingerprint = idempotency_key ? payment_fingerprint(request) : std::string();

  return store_.write([&](Writer& writer) -> Result<RecordedPayment> {
    // The key before the invoice: a retried payment that paid the invoice off
    // must get its payment back, not "already paid".
    if (idempotency_key) {
      if (auto earlier = writer.payment_of_key(*idempotency_key)) {
        // The same key with a different request fingerprint means another payment reused the key,
        // so the request is refused and nothing is written.
        if (earlier->request_sha256 != fingerprint) {
          return ApiError{422,
                          "This Idempotency-Key was already used for another payment; send a new "
                          "key with each new payment"};
        }
        return RecordedPayment{std::move(earlier->transaction), true};
      }
    }
    const auto invoice = writer.invoice(request.invoice_id);
    if (!invoice) return ApiError{404, "Invoice " + request.invoice_id + " was not found"};
    if (invoice->balance() == 0) {
      return ApiError{409, "Invoice " + invoice->id + " is already paid"};
    }
    // A flagged amount_too_large is refused the same way as an amount above the balance: GHS 60.00
    // against a 50.00 balance is a 409.
    if (request.amount_too_large || request.amount > invoice->balance()) {
      return ApiError{409, "The amount is above the balance due of " +
                               format_cedis(invoice->balance()) + " on " + invoice->id};
    }
    const auto now = clock_();
    auto recorded = writer.add_payment({request.invoice_id, request.channel, request.amount,
                                        request.reference, request.agent, now});
    // The key is stored in the same write as the payment, so the two commit together.
    if (idempotency_key) writer.keep_key(*idempotency_key, fingerprint, recorded.id, now);
    prune_keys(writer, now);
    return RecordedPayment{std::move(recorded), false};
  });
}

void CollectionsService::prune_keys(Writer& writer, Millis now) {
  // The first call always prunes, since keys_pruned_at_ starts empty. After a prune at time t,
  // calls before t + 1 hour return early; one at t + 30 min forgets nothing.
  if (keys_pruned_at_ && now - *keys_pruned_at_ < kKeyPruneInterval) return;
  writer.forget_keys_before(now - kIdempotencyKeyRetention);
  keys_pruned_at_ = now;
}

}  // namespace collections
