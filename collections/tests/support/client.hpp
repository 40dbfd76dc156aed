#pragma once
// A small typed client of the Collections service for tests: raw HTTP
// exchanges on one keep-alive connection (plain or TLS), and the five
// operations with their records decoded strictly (a member of the wrong type
// fails the test).

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace collections::testing {

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  nlohmann::json json() const { return nlohmann::json::parse(body); }
  /// The `error` text of an error body ("" when there is none).
  std::string error() const;
  bool has(const std::string& name) const { return headers.contains(name); }
  std::string header(const std::string& name) const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
 public:
  /// tls: speak HTTPS and trust exactly the certificate in ca_file.
  HttpClient(std::string host, unsigned short port, bool tls = false, std::string ca_file = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// One request; opens a connection when there is none. Throws on transport failure.
  Reply request(const std::string& method, const std::string& target, const std::string& body = {},
                const Headers& headers = {{"Content-Type", "application/json"}});

 private:
  struct Connection;
  std::string host_;
  unsigned short port_;
  bool tls_;
  std::string ca_file_;
  std::unique_ptr<Connection> connection_;
};

/// Writes bytes on a new plain connection and returns the first whole answer
/// (by its Content-Length), or what came before the server closed (or 5 s passed).
std::string raw_exchange(const std::string& host, unsigned short port, const std::string& bytes);

/// Writes bytes on a new plain connection and returns everything the server
/// sent until it closed the connection; closed tells whether it did within
/// 5 s of the last byte written.
struct Conversation {
  std::string received;
  bool closed = false;
};
Conversation raw_conversation(const std::string& host, unsigned short port,
                              const std::string& bytes);

/// As encodeURIComponent: every byte but A-Z a-z 0-9 - _ . ! ~ * ' ( ) as %XX.
std::string encode_component(const std::string& text);

struct Invoice {
  std::string id, patientName, patientId, service, status;
  double amount = 0, total = 0, paid = 0;
};

struct Transaction {
  std::string id, invoiceId, patientName, patientId, service, channel, reference, agent, time;
  double amount = 0;
};

struct Payment {
  Payment(std::string invoice, std::string channel, double amount, std::string reference = "",
          std::string agent = "Edem Kpodo")
      : invoiceId(std::move(invoice)),
        channel(std::move(channel)),
        amount(amount),
        reference(std::move(reference)),
        agent(std::move(agent)) {}
  std::string invoiceId;
  std::string channel;
  double amount;
  std::string reference;
  std::string agent;
};

/// The outcome of an operation: the record, or the status and error text.
template <typename T>
struct Answer {
  int status = 0;
  std::optional<T> value;
  std::string error;
};

/// The five operations, as the desk calls them (Origin and Content-Type set).
class CollectionsClient {
 public:
  explicit CollectionsClient(HttpClient& http, std::string origin = "zuvo://localhost")
      : http_(http), origin_(std::move(origin)) {}

  Answer<Invoice> get_invoice(const std::string& query);
  Answer<std::vector<Transaction>> list_transactions();
  Answer<Transaction> get_receipt(const std::string& reference);
  Answer<Transaction> record_payment(const Payment& payment);
  /// The payment under an Idempotency-Key: 201 when recorded, 200 when an
  /// earlier request under the key recorded it; both carry the record.
  Answer<Transaction> record_payment(const Payment& payment, const std::string& idempotency_key);
  Reply summary();

  /// Sends "Authorization: Bearer <token>" from now on; "" sends none.
  void sign_in(std::string token) { token_ = std::move(token); }

 private:
  Headers headers() const;
  HttpClient& http_;
  std::string origin_;
  std::string token_;
};

Invoice invoice_from(const nlohmann::json& json);
Transaction transaction_from(const nlohmann::json& json);
/// The PaymentRequest body, members in the desk's order.
std::string payment_body(const Payment& payment);

}  // namespace collections::testing
