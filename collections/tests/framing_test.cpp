// The HTTP edge against a hostile client: framing the service cannot trust is
// refused and the connection closed before a byte after the head is read as a
// request; Host, absolute-form targets, Expect and HEAD as HTTP/1.1 has them;
// framing lines that never end are cut off; refusals carry the CORS grant.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <fstream>
#include <thread>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using FramingTest = SeededService;
// Runs every framing test once for each store that every_store() yields.
INSTANTIATE_TEST_SUITE_P(Stores, FramingTest, every_store(), store_name);

// The status lines of every answer in a conversation, in order.
std::vector<std::string> status_lines(const std::string& received) {
  // Keeps a match of "HTTP/1." only where a status line can begin: at the start, right after CRLF,
  // or right after the '}' that ends a JSON body. This skips the same text inside a body or header
  // value. For example, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\n" gives both lines.
  std::vector<std::string> lines;
  for (auto at = received.find("HTTP/1."); at != std::string::npos;
       at = received.find("HTTP/1.", at + 1)) {
    if (at == 0 || received.compare(at - 2, 2, "\r\n") == 0 || received[at - 1] == '}') {
      // The line runs up to the next CRLF. With none left, npos - at takes the rest of the text.
      lines.push_back(received.substr(at, received.find("\r\n", at) - at));
    }
  }
  return lines;
}

// Everything after the first blank line; empty if the head never ended.
std::string body_after_head(const std::string& answer) {
  const auto at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

// Resident memory in KiB from Linux's /proc status file. stoul skips the spaces after "VmRSS:" and
// stops at " kB". Gives 0 if the process or the field is missing.
std::size_t resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6));
  }
  return 0;
}

// Each request hides a complete GET after what the service should take as its end. Exactly one
// status line therefore proves the hidden request was never read as a request. Only a coding list
// ending in one "chunked" frames the body. "gzip, chunked" frames correctly but uses a coding the
// service lacks, so it gets 501 instead of 400. "chunked" together with Content-Length is refused.
TEST_P(FramingTest, ATransferCodingOtherThanAFinalChunkedIsRefusedAndTheConnectionClosed) {
  const std::string smuggled = "GET /api/summary?smuggled=1 HTTP/1.1\r\nHost: x\r\n\r\n";
  const auto payment = payment_body({demo_invoice(901), "cash", 10});
  const struct {
    const char* coding;
    std::string rest;  // further head fields, the blank line and what follows
    const char* status;
  } cases[] = {
      {"gzip", "\r\n" + smuggled, "HTTP/1.1 400 Bad Request"},
      {"chunked, gzip", "\r\n" + smuggled, "HTTP/1.1 400 Bad Request"},
      {"xchunked", "\r\n" + smuggled, "HTTP/1.1 400 Bad Request"},
      {"identity", "\r\n" + smuggled, "HTTP/1.1 400 Bad Request"},
      {"chunked,", "\r\n" + smuggled, "HTTP/1.1 400 Bad Request"},
      {"identity",
       "Content-Length: " + std::to_string(payment.size()) + "\r\n\r\n" + payment + smuggled,
       "HTTP/1.1 400 Bad Request"},
      {"chunked", "Content-Length: 5\r\n\r\n0\r\n\r\n" + smuggled, "HTTP/1.1 400 Bad Request"},
      {"chunked, chunked", "\r\n0\r\n\r\n" + smuggled, "HTTP/1.1 400 Bad Request"},
      {"gzip, chunked", "\r\n0\r\n\r\n" + smuggled, "HTTP/1.1 501 Not Implemented"},
  };
  for (const auto& c : cases) {
    const auto talk = raw_conversation(service().host(), service().port(),
                                       "POST /api/transactions HTTP/1.1\r\nHost: x\r\n"
                                       "Content-Type: application/json\r\nTransfer-Encoding: " +
                                           std::string(c.coding) + "\r\n" + c.rest);
    // The answer must hold exactly one status line, with the expected status, for each coding.
    EXPECT_EQ(status_lines(talk.received), std::vector<std::string>{c.status}) << c.coding << "\n"
                                                                               << talk.received;
    // The refusal must announce the close, and the service must actually close, so nothing after
    // the head is read.
    EXPECT_NE(talk.received.find("Connection: close"), std::string::npos) << c.coding;
    EXPECT_TRUE(talk.closed) << c.coding;
  }
  // An HTTP/1.0 request has no transfer codings at all.
  const auto old = raw_conversation(service().host(), service().port(),
                                    "POST /api/transactions HTTP/1.0\r\nHost: x\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
                                        smuggled);
  // An HTTP/1.0 request is answered in HTTP/1.0. The smuggled GET is again never answered.
  EXPECT_EQ(status_lines(old.received), std::vector<std::string>{"HTTP/1.0 400 Bad Request"});
  // Nothing was paid by the payment hidden behind "identity".
  EXPECT_EQ(cedis(api.get_invoice(demo_invoice(901)).value->paid), "0.00");
}

// Each case sends one unending or oversized framing piece: a megabyte of chunk-size zeros, a
// megabyte chunk extension, a megabyte trailer value, and 20,000 short trailer fields. Each must
// get 400 and a close.
TEST_P(FramingTest, ChunkLinesAndTrailersAreBoundedAndCutOff) {
  const std::string head =
      "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Transfer-Encoding: chunked\r\n\r\n";
  const std::string megabyte(std::size_t{1} << 20, 'a');
  const struct {
    const char* name;
    std::string request;
  } cases[] = {
      {"chunk size line", head + std::string(std::size_t{1} << 20, '0')},
      {"chunk extension", head + "1;" + megabyte},
      {"trailer field", head + "1\r\na\r\n0\r\nX-Trailer: " + megabyte},
      {"many trailer fields", head + "0\r\n" +
                                  [] {
                                    std::string fields;
                                    for (int i = 0; i < 20000; ++i)
                                      fields += "X-T" + std::to_string(i) + ": v\r\n";
                                    return fields;
                                  }()},
  };
  for (const auto& c : cases) {
    const auto talk = raw_conversation(service().host(), service().port(), c.request);
    EXPECT_EQ(status_lines(talk.received), std::vector<std::string>{"HTTP/1.1 400 Bad Request"})
        << c.name << "\n"
        << talk.received.substr(0, 400);
    EXPECT_TRUE(talk.closed) << c.name;
  }

  // Eight connections streaming an endless chunk line at once cost the
  // process no more than a few buffers.
  const auto before = resident_kib(service().pid());
  // 8 MiB of extension per connection, or 64 MiB across the eight if buffered. The check allows 16
  // MiB of growth (16 * 1024 KiB), so the service must drop the line instead of holding it.
  const auto endless = head + "1;" + std::string(std::size_t{8} << 20, 'a');
  std::vector<std::thread> streams;
  for (int i = 0; i < 8; ++i) {
    streams.emplace_back([&] { raw_conversation(service().host(), service().port(), endless); });
  }
  for (auto& stream : streams) stream.join();
  const auto after = resident_kib(service().pid());
  // Measured after all streams have ended, so this bounds memory the service kept, not the peak
  // during the streams.
  EXPECT_LT(after, before + 16 * 1024) << "resident " << before << " KiB -> " << after << " KiB";
}

// Three pipelined requests: HEAD on a path that refuses it (405), HEAD on an unknown path (404),
// then a GET that closes. The HEAD answers must carry no body, or its bytes would be read as the
// start of the next answer.
TEST_P(FramingTest, AnAnswerToHeadHasNoBodySoThePipelinedNextAnswerStaysWhole) {
  const auto talk = raw_conversation(service().host(), service().port(),
                                     "HEAD /api/summary HTTP/1.1\r\nHost: x\r\n\r\n"
                                     "HEAD /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n"
                                     "GET /api/summary HTTP/1.1\r\nHost: x\r\n"
                                     "Connection: close\r\n\r\n");
  const auto lines = status_lines(talk.received);
  ASSERT_EQ(lines, (std::vector<std::string>{"HTTP/1.1 405 Method Not Allowed",
                                             "HTTP/1.1 404 Not Found", "HTTP/1.1 200 OK"}))
      << talk.received;
  // The third answer's body is the whole of what follows its head.
  const auto third = talk.received.substr(talk.received.rfind("HTTP/1.1 200 OK"));
  // The third body must parse on its own as JSON with a "channels" object, so no bytes from
  // earlier answers leaked into it.
  EXPECT_TRUE(nlohmann::json::parse(body_after_head(third))["channels"].is_object());
  // The first two heads end where the next status line begins.
  const auto first_end = talk.received.find("\r\n\r\n") + 4;
  // The first answer's head is followed directly by the next status line, with no body in between.
  EXPECT_EQ(talk.received.compare(first_end, 8, "HTTP/1.1"), 0);
}

// HTTP/1.1 needs exactly one non-empty Host that is a name, IPv4 address or bracketed IPv6
// address, with an optional numeric port. HTTP/1.0 may leave Host out, but two Host fields are
// still refused. The answer's version follows the request's version.
TEST_P(FramingTest, HostMustBeOneValidHostOnHttp11) {
  const struct {
    const char* name;
    std::string head;  // between the request line and the blank line
    const char* version;
    const char* status;
  } cases[] = {
      {"no Host", "", "HTTP/1.1", "400 Bad Request"},
      {"two Hosts", "Host: a\r\nHost: b\r\n", "HTTP/1.1", "400 Bad Request"},
      {"empty Host", "Host:\r\n", "HTTP/1.1", "400 Bad Request"},
      {"a path in Host", "Host: a/b\r\n", "HTTP/1.1", "400 Bad Request"},
      {"a user in Host", "Host: u@a\r\n", "HTTP/1.1", "400 Bad Request"},
      {"a space in Host", "Host: a b\r\n", "HTTP/1.1", "400 Bad Request"},
      {"a list of Hosts", "Host: a,b, c\r\n", "HTTP/1.1", "400 Bad Request"},
      {"a broken port", "Host: a:8x\r\n", "HTTP/1.1", "400 Bad Request"},
      {"an open bracket", "Host: [::1\r\n", "HTTP/1.1", "400 Bad Request"},
      {"a name", "Host: localhost\r\n", "HTTP/1.1", "200 OK"},
      {"a name and port", "Host: desk.example.com:8787\r\n", "HTTP/1.1", "200 OK"},
      {"an IPv4 address", "Host: 127.0.0.1:8787\r\n", "HTTP/1.1", "200 OK"},
      {"an IPv6 address", "Host: [::1]:8787\r\n", "HTTP/1.1", "200 OK"},
      {"HTTP/1.0 without Host", "", "HTTP/1.0", "200 OK"},
      {"HTTP/1.0 with two Hosts", "Host: a\r\nHost: b\r\n", "HTTP/1.0", "400 Bad Request"},
  };
  for (const auto& c : cases) {
    const auto talk = raw_conversation(service().host(), service().port(),
                                       "GET /api/summary " + std::string(c.version) + "\r\n" +
                                           c.head + "Connection: close\r\n\r\n");
    EXPECT_EQ(status_lines(talk.received),
              std::vector<std::string>{std::string(c.version) + " " + c.status})
        << c.name << "\n"
        << talk.received;
  }
}

// The scheme is matched case-insensitively, and https is accepted. The authority is not checked
// against the service, and a query is allowed. A target with no path is answered 404. A scheme
// other than http or https, a user part, or an empty authority gets 400.
TEST_P(FramingTest, AnAbsoluteFormTargetIsServedAsItsPath) {
  const auto port = std::to_string(service().port());
  const struct {
    std::string target;
    const char* status;
  } cases[] = {
      {"http://127.0.0.1:" + port + "/api/summary", "HTTP/1.1 200 OK"},
      {"HTTP://localhost/api/invoices/INV-2024-00847?x=1", "HTTP/1.1 200 OK"},
      {"https://desk.example.com/api/transactions/TXN-99999", "HTTP/1.1 404 Not Found"},
      {"http://127.0.0.1:" + port, "HTTP/1.1 404 Not Found"},
      {"ftp://127.0.0.1/api/summary", "HTTP/1.1 400 Bad Request"},
      {"http://user@127.0.0.1/api/summary", "HTTP/1.1 400 Bad Request"},
      {"http:///api/summary", "HTTP/1.1 400 Bad Request"},
  };
  for (const auto& c : cases) {
    const auto talk =
        raw_conversation(service().host(), service().port(),
                         "GET " + c.target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(status_lines(talk.received), std::vector<std::string>{c.status}) << c.target << "\n"
                                                                               << talk.received;
  }
}

TEST_P(FramingTest, ExpectContinueGetsTheInterimAnswerBeforeTheBodyIsSent) {
  namespace net = boost::asio;
  net::io_context io;
  net::ip::tcp::socket socket(io);
  // A raw socket is needed here: the body must not be sent until the interim answer has been read.
  socket.connect({net::ip::make_address(service().host()), service().port()});
  const auto body = payment_body({demo_invoice(902), "cash", 12.5});
  net::write(socket, net::buffer("POST /api/transactions HTTP/1.1\r\nHost: x\r\n"
                                 "Content-Type: application/json\r\nExpect: 100-continue\r\n"
                                 "Connection: close\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n"));
  // Read (bounded) until the interim answer is in; only then send the body.
  std::string received;
  char chunk[512];
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  socket.non_blocking(true);
  // Polls for up to 5 seconds, sleeping 5 ms between reads. The buffer must equal the interim
  // answer exactly, which shows no final answer arrived before the body.
  while (received.find("\r\n\r\n") == std::string::npos &&
         std::chrono::steady_clock::now() < until) {
    boost::system::error_code ec;
    const auto n = socket.read_some(net::buffer(chunk), ec);
    received.append(chunk, n);
    if (ec && ec != net::error::would_block) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(received, "HTTP/1.1 100 Continue\r\n\r\n");
  // Back to blocking, so each read waits. The loop below ends when the service closes after its
  // answer, which gives EOF, or on any other error.
  socket.non_blocking(false);
  net::write(socket, net::buffer(body));
  boost::system::error_code ec;
  received.clear();
  while (!ec) {
    const auto n = socket.read_some(net::buffer(chunk), ec);
    received.append(chunk, n);
  }
  // The buffer was cleared after the 100 Continue, so exactly one status line remains: the
  // payment's 201.
  EXPECT_EQ(status_lines(received), std::vector<std::string>{"HTTP/1.1 201 Created"}) << received;

  // With Expect: 100-continue, a Content-Length over the limit is refused with 413 instead of an
  // invitation to send. An expectation other than 100-continue gets 417.
  const struct {
    const char* name;
    std::string request;
    const char* status;
  } refusals[] = {
      {"a body too large is refused before it is sent",
       "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
       "Expect: 100-continue\r\nContent-Length: 100000\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"an expectation the service cannot meet",
       "GET /api/summary HTTP/1.1\r\nHost: x\r\nExpect: 200-ok\r\n\r\n",
       "HTTP/1.1 417 Expectation Failed"},
  };
  for (const auto& r : refusals) {
    const auto talk = raw_conversation(service().host(), service().port(), r.request);
    EXPECT_EQ(status_lines(talk.received), std::vector<std::string>{r.status}) << r.name << "\n"
                                                                               << talk.received;
  }
}

// Bodies over the limit come from Content-Length 100000 or a chunk size of hex 5000, which is
// 20,480 bytes of spaces. Every answer must carry nosniff. The desk's origin keeps its grant even
// on framing, size and Host refusals, while another origin gets none even on a 413.
TEST_P(FramingTest, EveryAnswerSaysNosniffAndRefusalsCarryTheCorsGrant) {
  const std::string origin = "Origin: zuvo://localhost\r\n";
  const struct {
    const char* name;
    std::string request;
    const char* status;
    bool granted;
  } cases[] = {
      {"a read", "GET /api/summary HTTP/1.1\r\nHost: x\r\n" + origin, "200 OK", true},
      {"a preflight",
       "OPTIONS /api/transactions HTTP/1.1\r\nHost: x\r\n" + origin +
           "Access-Control-Request-Method: POST\r\n",
       "204 No Content", true},
      {"a body too large",
       "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + origin +
           "Content-Length: 100000\r\n\r\n{",
       "413 Payload Too Large", true},
      {"a chunked body too large",
       "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + origin +
           "Transfer-Encoding: chunked\r\n\r\n5000\r\n" + std::string(0x5000, ' '),
       "413 Payload Too Large", true},
      {"framing refused",
       "POST /api/transactions HTTP/1.1\r\nHost: x\r\n" + origin + "Transfer-Encoding: gzip\r\n",
       "400 Bad Request", true},
      {"no Host", "GET /api/summary HTTP/1.1\r\n" + origin, "400 Bad Request", true},
      {"another origin", "GET /api/summary HTTP/1.1\r\nHost: x\r\nOrigin: https://evil.example\r\n",
       "403 Forbidden", false},
      {"another origin, body too large",
       "POST /api/transactions HTTP/1.1\r\nHost: x\r\nOrigin: https://evil.example\r\n"
       "Content-Length: 100000\r\n\r\n{",
       "413 Payload Too Large", false},
  };
  for (const auto& c : cases) {
    // A request given without its blank line gets "Connection: close" and the line here.
    const bool whole = c.request.find("\r\n\r\n") != std::string::npos;
    const auto talk = raw_conversation(service().host(), service().port(),
                                       whole ? c.request : c.request + "Connection: close\r\n\r\n");
    const auto lines = status_lines(talk.received);
    // Exactly one answer per request, so a refusal never lets the rest of the bytes through as
    // another request.
    ASSERT_EQ(lines.size(), 1u) << c.name << "\n" << talk.received;
    EXPECT_EQ(lines[0], "HTTP/1.1 " + std::string(c.status)) << c.name;
    EXPECT_NE(talk.received.find("X-Content-Type-Options: nosniff\r\n"), std::string::npos)
        << c.name;
    // Looks for the exact grant line for the desk's origin. Another origin's name never appears in
    // a grant.
    const bool granted = talk.received.find("Access-Control-Allow-Origin: zuvo://localhost\r\n") !=
                         std::string::npos;
    EXPECT_EQ(granted, c.granted) << c.name << "\n" << talk.received;
  }
}

}  // namespace
}  // namespace collections::testing
