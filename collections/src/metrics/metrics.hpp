#pragma once
// What the service counts for Prometheus: requests by route, method and
// status, their durations, payments by outcome, refused bearer tokens by
// reason, the database's connections and errors, and the open connections.
// Labels come from small fixed sets, never from what a client sent, so no
// request can add a series. Every call is safe from any thread.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace prometheus {
class Counter;
class Gauge;
class Registry;
template <typename T>
class Family;
class Histogram;
}  // namespace prometheus

namespace collections {

enum class PaymentOutcome { recorded, replayed, refused };

class Metrics {
 public:
  Metrics();
  ~Metrics();
  Metrics(const Metrics&) = delete;
  Metrics& operator=(const Metrics&) = delete;

  /// One answered request: target is the raw request target (only its route
  /// is kept), method as sent (unknown methods count as "other").
  void count_request(std::string_view method, std::string_view target, unsigned status,
                     std::chrono::steady_clock::duration took);
  void count_payment(PaymentOutcome outcome);
  /// reason: one of the token_refusal_reason() labels.
  void count_token_refusal(std::string_view reason);
  void connection_opened();
  void connection_closed();

  /// The database's side: connections handed out and given back, a wait
  /// for a free one, an error the database answered or a lost connection.
  void database_connection_taken();
  void database_connection_returned();
  void database_wait();
  void database_error();

  /// The Prometheus text exposition of every metric (what /metrics serves).
  [[nodiscard]] std::string text() const;
  [[nodiscard]] std::shared_ptr<prometheus::Registry> registry() const { return registry_; }

 private:
  std::shared_ptr<prometheus::Registry> registry_;
  prometheus::Family<prometheus::Counter>& requests_;
  prometheus::Family<prometheus::Histogram>& durations_;
  prometheus::Family<prometheus::Counter>& payments_;
  prometheus::Family<prometheus::Counter>& token_refusals_;
  prometheus::Gauge& open_connections_;
  prometheus::Gauge& database_in_use_;
  prometheus::Counter& database_waits_;
  prometheus::Counter& database_errors_;
};

/// The label of a token refusal, from the cause check_bearer_token gives (or
/// "missing" when no bearer token came, "duplicate" for two Authorization
/// fields): one of missing, duplicate, malformed, unknown_key, signature,
/// expired, not_yet_valid, issuer, audience.
std::string_view token_refusal_reason(std::string_view cause);

}  // namespace collections
