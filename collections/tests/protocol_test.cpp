// HTTP as the service reads it: malformed and hostile requests each get a
// JSON error with the right status, and every request leaves one log line.

#include <thread>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using ProtocolTest = SeededService;
// Runs every test in this suite once against each store, naming the instances by store.
INSTANTIATE_TEST_SUITE_P(Stores, ProtocolTest, every_store(), store_name);

// Returns the text up to the first CRLF, or the whole response if there is none.
std::string status_line(const std::string& response) {
  return response.substr(0, response.find("\r\n"));
}

// Returns what follows the blank line; with no blank line it returns an empty body, which then
// fails the JSON check.
std::string body_of(const std::string& response) {
  const auto at = response.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : response.substr(at + 4);
}

TEST_P(ProtocolTest, MalformedRequestsGetAJsonErrorWithTheirStatus) {
  // A 13 KiB header value that the service is expected to reject with 431.
  const std::string big_header(13 * 1024, 'h');
  const struct {
    const char* name;
    std::string request;
    const char* status;
  } cases[] = {
      {"no request line", "GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"bad content length", "GET /api/summary HTTP/1.1\r\nHost: x\r\nContent-Length: ab\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"two content lengths",
       "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: "
       "3\r\n\r\n{}",
       "HTTP/1.1 400 Bad Request"},
      {"asterisk target", "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"broken escape", "GET /api/invoices/%G1 HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"unknown path", "GET /api/secrets HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"no API prefix", "GET /invoices/INV-2024-00847 HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 404 Not Found"},
      {"DELETE a transaction", "DELETE /api/transactions HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed"},
      {"PUT the summary", "PUT /api/summary HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed"},
      {"POST an invoice",
       "POST /api/invoices/INV-2024-00847 HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed"},
      {"huge header", "GET /api/summary HTTP/1.1\r\nHost: x\r\nX-Big: " + big_header + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"declared body too big",
       "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
       "Content-Length: 100000\r\n\r\n{",
       "HTTP/1.1 413 Payload Too Large"},
      {"chunked body too big",
       "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
       "Transfer-Encoding: chunked\r\n\r\n5000\r\n" +
           std::string(0x5000, ' ') + "\r\n0\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
  };
  // In the last case the chunk-size line "5000" is hexadecimal, so it declares 0x5000 bytes, the
  // same length as the body that follows, and only the size is at fault.
  for (const auto& c : cases) {
    // Each case is sent as raw bytes on a new connection, so the malformed requests reach the
    // service exactly as written and one bad request cannot affect the next.
    const auto response = raw_exchange(service().host(), service().port(), c.request);
    EXPECT_EQ(status_line(response), c.status) << c.name << "\n" << response.substr(0, 300);
    // Parsing without exceptions yields a discarded value on bad JSON, which then fails the
    // is_object check.
    const auto body = nlohmann::json::parse(body_of(response), nullptr, false);
    ASSERT_TRUE(body.is_object()) << c.name;
    EXPECT_TRUE(body["error"].is_string() && !body["error"].get<std::string>().empty()) << c.name;
  }
}

TEST_P(ProtocolTest, AWrongMethodIsToldWhichMethodsThePathTakes) {
  const auto reply = http.request("DELETE", "/api/transactions/TXN-00001");
  EXPECT_EQ(reply.status, 405);
  // The Allow header must list the methods this path does take.
  EXPECT_EQ(reply.header("allow"), "GET, OPTIONS");
  EXPECT_EQ(reply.error(), "DELETE is not allowed on /api/transactions/TXN-00001");
}

TEST_P(ProtocolTest, AQueryStringDoesNotChangeTheRoute) {
  // The query string is ignored when routing, both for a fixed path and for one with an id
  // segment.
  EXPECT_EQ(http.request("GET", "/api/summary?date=yesterday").status, 200);
  EXPECT_EQ(http.request("GET", "/api/invoices/INV-2024-00847?x=1").status, 200);
}

TEST_P(ProtocolTest, EveryRequestIsLoggedWithoutItsBody) {
  api.get_invoice("INV-2024-00847");
  api.get_invoice("INV-2024-99999");
  ASSERT_EQ(api.record_payment({demo_invoice(60), "cash", 5, "SECRET-REF-42", "Agent Zed"}).status,
            201);
  // The %0a decodes to a newline; the check below makes sure it cannot start a new line in the
  // log.
  http.request("GET", "/api/invoices/%0aforged%20line");

  const std::vector<std::string> expected = {
      " GET /api/invoices/INV-2024-00847 200 ", " GET /api/invoices/INV-2024-99999 404 ",
      " POST /api/transactions 201 ", " GET /api/invoices/{id} 404 "};
  std::string log;
  // Polls for up to 100 × 50 ms = 5 s and stops as soon as the last expected line appears.
  for (int i = 0; i < 100; ++i) {  // the log is written in batches, a few times a second
    log = service().output();
    if (log.find(expected.back()) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const auto& line : expected) EXPECT_NE(log.find(line), std::string::npos) << line;
  // The payment's reference and agent were sent only in the body, so finding them in the log would
  // mean that a body was logged.
  EXPECT_EQ(log.find("SECRET-REF-42"), std::string::npos);
  EXPECT_EQ(log.find("Agent Zed"), std::string::npos);
  EXPECT_EQ(log.find("\nforged"), std::string::npos);
}

}  // namespace
}  // namespace collections::testing
