/*
 * Turns service events into Prometheus series held in one registry. The constructor registers
 * every family and creates, at zero, the series whose labels are known in advance; each count_,
 * connection_ or database_ call then bumps one child metric. Request labels are reduced to fixed
 * sets first: the target through route_template and the method through method_label.
 * token_refusal_reason turns a refusal cause into the label count_token_refusal takes. text()
 * serializes whatever the registry holds at that moment, and registry() shares that same registry
 * with anything else that collects from it.
 */
#include "metrics/metrics.hpp"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <array>
#include <sstream>

#include "logs/route_label.hpp"

namespace collections {
namespace {

using prometheus::BuildCounter;
using prometheus::BuildGauge;
using prometheus::BuildHistogram;

// From a millisecond (a cached list) to ten seconds (a payment waiting on a
// failover), about three buckets a decade.
const prometheus::Histogram::BucketBoundaries kDurationBuckets = {
    0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};

// Any method outside these seven, including lower-case spellings such as "get", becomes "other",
// so a client cannot add a method series.
std::string_view method_label(std::string_view method) {
  static constexpr std::array<std::string_view, 7> kKnown = {"GET",    "HEAD",    "POST", "PUT",
                                                             "DELETE", "OPTIONS", "PATCH"};
  for (const auto known : kKnown) {
    if (method == known) return known;
  }
  return "other";
}

std::string_view outcome_label(PaymentOutcome outcome) {
  switch (outcome) {
    case PaymentOutcome::recorded:
      return "recorded";
    case PaymentOutcome::replayed:
      return "replayed";
    case PaymentOutcome::refused:
      return "refused";
  }
  // Reached only for a value outside the three enumerators, such as a cast integer, which is then
  // counted as refused.
  return "refused";
}

}  // namespace

// registry_ is declared first, so it exists before the other members are initialized from
// *registry_. The family and metric references point into objects the registry owns.
Metrics::Metrics()
    : registry_(std::make_shared<prometheus::Registry>()),
      requests_(BuildCounter()
                    .Name("zuvo_http_requests_total")
                    .Help("HTTP requests answered, by route template, method and status code")
                    .Register(*registry_)),
      durations_(BuildHistogram()
                     .Name("zuvo_http_request_duration_seconds")
                     .Help("Time from a request's first byte to its answer, by route and method")
                     .Register(*registry_)),
      payments_(BuildCounter()
                    .Name("zuvo_payments_total")
                    .Help("Payments asked for: recorded, replayed under their Idempotency-Key, "
                          "or refused")
                    .Register(*registry_)),
      token_refusals_(BuildCounter()
                          .Name("zuvo_token_refusals_total")
                          .Help("Requests refused for their bearer token, by reason")
                          .Register(*registry_)),
      open_connections_(BuildGauge()
                            .Name("zuvo_http_open_connections")
                            .Help("Client connections open now")
                            .Register(*registry_)
                            .Add({})),
      database_in_use_(BuildGauge()
                           .Name("zuvo_db_connections_in_use")
                           .Help("Database connections of the pool in use by a request now")
                           .Register(*registry_)
                           .Add({})),
      database_waits_(BuildCounter()
                          .Name("zuvo_db_connection_waits_total")
                          .Help("Times a request waited for a free database connection")
                          .Register(*registry_)
                          .Add({})),
      database_errors_(BuildCounter()
                           .Name("zuvo_db_errors_total")
                           .Help("Database operations that failed (an error or a lost connection)")
                           .Register(*registry_)
                           .Add({})) {
  // Every outcome and reason from the start, at zero, so that a rate over
  // them is defined before the first one happens.
  for (const auto outcome :
       {PaymentOutcome::recorded, PaymentOutcome::replayed, PaymentOutcome::refused}) {
    // Family::Add hands back the existing child when the same labels come again, so count_payment
    // later increments these same series.
    payments_.Add({{"outcome", std::string(outcome_label(outcome))}});
  }
  // These nine are exactly the labels token_refusal_reason can return, with malformed as its
  // fallback.
  for (const auto* reason : {"missing", "duplicate", "malformed", "unknown_key", "signature",
                             "expired", "not_yet_valid", "issuer", "audience"}) {
    token_refusals_.Add({{"reason", reason}});
  }
}

Metrics::~Metrics() = default;

void Metrics::count_request(std::string_view method, std::string_view target, unsigned status,
                            std::chrono::steady_clock::duration took) {
  const std::string route(route_template(target));
  const std::string verb(method_label(method));
  requests_.Add({{"route", route}, {"method", verb}, {"code", std::to_string(status)}}).Increment();
  durations_.Add({{"route", route}, {"method", verb}}, kDurationBuckets)
      .Observe(std::chrono::duration<double>(took).count());
}

void Metrics::count_payment(PaymentOutcome outcome) {
  payments_.Add({{"outcome", std::string(outcome_label(outcome))}}).Increment();
}

void Metrics::count_token_refusal(std::string_view reason) {
  token_refusals_.Add({{"reason", std::string(reason)}}).Increment();
}

// Each gauge goes up and down through paired calls, so it means "open now" or "in use now" only
// when every close or return follows its open or take.
void Metrics::connection_opened() { open_connections_.Increment(); }
void Metrics::connection_closed() { open_connections_.Decrement(); }
void Metrics::database_connection_taken() { database_in_use_.Increment(); }
void Metrics::database_connection_returned() { database_in_use_.Decrement(); }
void Metrics::database_wait() { database_waits_.Increment(); }
void Metrics::database_error() { database_errors_.Increment(); }

std::string Metrics::text() const {
  std::ostringstream out;
  prometheus::TextSerializer().Serialize(out, registry_->Collect());
  return out.str();
}

// Compares the cause exactly and case-sensitively, and three key causes share unknown_key. A cause
// not in the table is labelled malformed, which is why malformed has no row.
std::string_view token_refusal_reason(std::string_view cause) {
  struct Reason {
    std::string_view cause;
    std::string_view label;
  };
  static constexpr std::array<Reason, 10> kReasons = {{
      {"missing", "missing"},
      {"duplicate", "duplicate"},
      {"unknown kid", "unknown_key"},
      {"alg does not fit the key", "unknown_key"},
      {"key unreadable", "unknown_key"},
      {"bad signature", "signature"},
      {"expired", "expired"},
      {"not yet valid", "not_yet_valid"},
      {"wrong iss", "issuer"},
      {"wrong aud", "audience"},
  }};
  for (const auto& reason : kReasons) {
    if (cause == reason.cause) return reason.label;
  }
  return "malformed";
}

}  // namespace collections
