/*
 * Provides the tests' HTTP side: HttpClient keeps one Boost.Beast connection, plain or TLS, that
 * opens on first use and is reopened after the server stops keeping it alive, and turns each
 * exchange into a Reply with lowercased header names. CollectionsClient builds the service's JSON
 * requests on top of it and passes each reply through answer(), which decodes a value only on the
 * expected status and otherwise keeps the body's error text. raw_exchange and raw_conversation
 * skip HTTP framing and write arbitrary bytes to a new socket, collecting what arrives within five
 * seconds. The decoders throw on a missing or mistyped member, so a malformed success body fails
 * the test instead of yielding defaults.
 */
#include "client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <functional>
#include <sstream>

namespace collections::testing {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

template <typename T>
T member(const nlohmann::json& json, const char* name) {
  // Reports which member is absent; a present member with the wrong type throws from get below.
  if (!json.contains(name)) throw std::runtime_error(std::string("member missing: ") + name);
  return json.at(name).get<T>();  // throws on a wrong type
}

// Accepts any JSON number, integer or not, so "amount": 5 reads as 5.0, while text such as "5" is
// refused.
double number(const nlohmann::json& json, const char* name) {
  if (!json.contains(name) || !json.at(name).is_number()) {
    throw std::runtime_error(std::string("member is not a number: ") + name);
  }
  return json.at(name).get<double>();
}

// success 0 takes any 2xx status.
template <typename T, typename Decode>
Answer<T> answer(const Reply& reply, int success, Decode decode) {
  // On success value holds the decoded body and error stays empty; otherwise value is nullopt and
  // error holds the body's message. With success 201 a 200 counts as failure, while success 0
  // accepts both.
  Answer<T> out{reply.status, std::nullopt, {}};
  if (reply.status == success || (success == 0 && reply.status / 100 == 2)) {
    out.value = decode(reply.json());
  } else {
    out.error = reply.error();
  }
  return out;
}

}  // namespace

// Returns an empty string unless the body is a JSON object whose error member is a string, so
// callers can compare it directly.
std::string Reply::error() const {
  const auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("error") || !parsed["error"].is_string()) return {};
  return parsed["error"].get<std::string>();
}

// Names were lowercased when the reply was built, so callers must ask in lower case; a missing
// header gives an empty string.
std::string Reply::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

// Holds one connection; only one of plain and secure is ever set. The buffer lives as long as the
// connection because a read may take in bytes past the current response.
struct HttpClient::Connection {
  net::io_context io;
  std::optional<net::ssl::context> ssl_context;
  std::optional<beast::tcp_stream> plain;
  std::optional<beast::ssl_stream<beast::tcp_stream>> secure;
  beast::flat_buffer buffer;
};

HttpClient::HttpClient(std::string host, unsigned short port, bool tls, std::string ca_file)
    : host_(std::move(host)), port_(port), tls_(tls), ca_file_(std::move(ca_file)) {}

HttpClient::~HttpClient() = default;

Reply HttpClient::request(const std::string& method, const std::string& target,
                          const std::string& body, const Headers& headers) {
  // Connects on the first request, or on the next one after the server declined keep-alive.
  if (!connection_) {
    auto c = std::make_unique<Connection>();
    tcp::resolver resolver(c->io);
    const auto endpoints = resolver.resolve(host_, std::to_string(port_));
    if (tls_) {
      c->ssl_context.emplace(net::ssl::context::tls_client);
      // With verify_peer the handshake fails and throws unless the server's certificate chains to
      // ca_file_.
      c->ssl_context->load_verify_file(ca_file_);
      c->secure.emplace(c->io, *c->ssl_context);
      c->secure->set_verify_mode(net::ssl::verify_peer);
      beast::get_lowest_layer(*c->secure).connect(endpoints);
      c->secure->handshake(net::ssl::stream_base::client);
    } else {
      c->plain.emplace(c->io);
      c->plain->connect(endpoints);
    }
    connection_ = std::move(c);
  }
  // 11 means HTTP/1.1.
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  // An unrecognized method name is still sent as given, so a test can use a nonstandard method.
  if (req.method() == http::verb::unknown) req.method_string(method);
  req.set(http::field::host, host_);
  // insert, not set: a test may send a field twice on purpose.
  for (const auto& [name, value] : headers) req.insert(name, value);
  // A POST always gets a Content-Length, even with an empty body; other methods get one only when
  // there is a body.
  if (!body.empty() || method == "POST") {
    req.body() = body;
    req.prepare_payload();
  }
  http::response<http::string_body> res;
  auto exchange = [&](auto& stream) {
    // Each exchange has 30 s to finish; if it does not, the write or read throws.
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
    http::write(stream, req);
    http::read(stream, connection_->buffer, res);
  };
  if (connection_->secure) {
    exchange(*connection_->secure);
  } else {
    exchange(*connection_->plain);
  }
  // reply.headers maps one value per name, so when a field repeats only its last value is kept.
  Reply reply{static_cast<int>(res.result_int()), {}, res.body()};
  for (const auto& field : res) {
    std::string name(field.name_string());
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    reply.headers[name] = std::string(field.value());
  }
  // Dropping the connection makes the next request reconnect instead of writing to a socket the
  // server is closing.
  if (!res.keep_alive()) connection_.reset();
  return reply;
}

std::string raw_exchange(const std::string& host, unsigned short port, const std::string& bytes) {
  net::io_context io;
  tcp::socket socket(io);
  // make_address parses a numeric address only, so host must be an IP literal, not a name to
  // resolve.
  socket.connect(tcp::endpoint(net::ip::make_address(host), port));
  net::write(socket, net::buffer(bytes));
  std::string out;
  // Done once one whole response is in (by its Content-Length), or the server closes.
  const auto complete = [&out] {
    const auto end = out.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const auto head = out.substr(0, end);
    const auto at = head.find("Content-Length: ");
    // Example: a head ending at offset 100 with "Content-Length: 12" is complete at 116 bytes. The
    // match is case-sensitive, and a missing header means the body length is 0.
    const std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    return out.size() >= end + 4 + length;
  };
  char chunk[4096];
  // A std::function lets the completion handler re-arm the read by calling read_more again.
  std::function<void()> read_more = [&] {
    socket.async_read_some(net::buffer(chunk), [&](beast::error_code ec, std::size_t n) {
      // The bytes are appended before the error is checked, so data delivered with an error is
      // kept.
      out.append(chunk, n);
      if (!ec && !complete()) read_more();
    });
  };
  read_more();
  // After 5 s whatever has arrived is returned, even a partial or empty response.
  io.run_for(std::chrono::seconds(5));
  return out;
}

Conversation raw_conversation(const std::string& host, unsigned short port,
                              const std::string& bytes) {
  net::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(net::ip::make_address(host), port));
  // Write errors are collected here and then discarded.
  beast::error_code ignored;
  // The server may answer and close before it has read everything.
  net::write(socket, net::buffer(bytes), ignored);
  Conversation conversation;
  char chunk[4096];
  std::function<void()> read_more = [&] {
    socket.async_read_some(net::buffer(chunk), [&](beast::error_code ec, std::size_t n) {
      // Reading continues until a read fails, usually because the server closed, or until 5 s
      // pass; closed is set only on such a failure, so a server that keeps the socket open leaves
      // it false.
      conversation.received.append(chunk, n);
      if (ec) {
        conversation.closed = true;
        return;
      }
      read_more();
    });
  };
  read_more();
  io.run_for(std::chrono::seconds(5));
  return conversation;
}

// Keeps letters, digits and -_.!~*'() and percent-encodes every other byte. Example: "INV 1/2"
// becomes "INV%201%2F2".
std::string encode_component(const std::string& text) {
  static const std::string kept = "-_.!~*'()";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast to unsigned char keeps bytes above 127 valid arguments for isalnum.
    if (std::isalnum(byte) || kept.find(c) != std::string::npos) {
      out += c;
    } else {
      char escaped[4];
      // Two uppercase hex digits; the 4-byte buffer holds the three characters plus the
      // terminating NUL.
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      out += escaped;
    }
  }
  return out;
}

Invoice invoice_from(const nlohmann::json& j) {
  // The initializers are positional, so their order must follow the field order of Invoice.
  return {member<std::string>(j, "id"),
          member<std::string>(j, "patientName"),
          member<std::string>(j, "patientId"),
          member<std::string>(j, "service"),
          member<std::string>(j, "status"),
          number(j, "amount"),
          number(j, "total"),
          number(j, "paid")};
}

Transaction transaction_from(const nlohmann::json& j) {
  // Positional as well; the order must follow the field order of Transaction.
  return {member<std::string>(j, "id"),          member<std::string>(j, "invoiceId"),
          member<std::string>(j, "patientName"), member<std::string>(j, "patientId"),
          member<std::string>(j, "service"),     member<std::string>(j, "channel"),
          member<std::string>(j, "reference"),   member<std::string>(j, "agent"),
          member<std::string>(j, "time"),        number(j, "amount")};
}

std::string payment_body(const Payment& p) {
  // ordered_json keeps this member order, and all five members are sent even when reference or
  // agent is empty.
  nlohmann::ordered_json body{{"invoiceId", p.invoiceId},
                              {"channel", p.channel},
                              {"amount", p.amount},
                              {"reference", p.reference},
                              {"agent", p.agent}};
  return body.dump();
}

Headers CollectionsClient::headers() const {
  Headers headers{{"Content-Type", "application/json"}, {"Origin", origin_}};
  // An empty token leaves out Authorization entirely, which is how sign_in("") produces unsigned
  // requests.
  if (!token_.empty()) headers.emplace_back("Authorization", "Bearer " + token_);
  return headers;
}

Answer<Invoice> CollectionsClient::get_invoice(const std::string& query) {
  // The query is encoded, so a slash or a space stays inside a single path segment.
  return answer<Invoice>(
      http_.request("GET", "/api/invoices/" + encode_component(query), {}, headers()), 200,
      invoice_from);
}

Answer<std::vector<Transaction>> CollectionsClient::list_transactions() {
  return answer<std::vector<Transaction>>(http_.request("GET", "/api/transactions", {}, headers()),
                                          200, [](const nlohmann::json& j) {
                                            // A success body that is not an array throws and fails
                                            // the test.
                                            if (!j.is_array())
                                              throw std::runtime_error("the list is not an array");
                                            std::vector<Transaction> list;
                                            for (const auto& t : j)
                                              list.push_back(transaction_from(t));
                                            return list;
                                          });
}

Answer<Transaction> CollectionsClient::get_receipt(const std::string& reference) {
  return answer<Transaction>(
      http_.request("GET", "/api/transactions/" + encode_component(reference), {}, headers()), 200,
      transaction_from);
}

Answer<Transaction> CollectionsClient::record_payment(const Payment& payment) {
  // Without a key only 201 counts as success; a 200 would be reported as an error.
  return answer<Transaction>(
      http_.request("POST", "/api/transactions", payment_body(payment), headers()), 201,
      transaction_from);
}

Answer<Transaction> CollectionsClient::record_payment(const Payment& payment,
                                                      const std::string& idempotency_key) {
  auto keyed = headers();
  keyed.emplace_back("Idempotency-Key", idempotency_key);
  // Success 0 accepts any 2xx, because a replayed key answers 200 with the earlier transaction.
  return answer<Transaction>(
      http_.request("POST", "/api/transactions", payment_body(payment), keyed), 0,
      transaction_from);
}

// Returns the raw Reply so that tests read whatever JSON the summary holds.
Reply CollectionsClient::summary() { return http_.request("GET", "/api/summary", {}, headers()); }

}  // namespace collections::testing
