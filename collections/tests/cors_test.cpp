// The CORS exchange as a browser makes it: simple requests, preflights, and
// origins outside the allow list.

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using CorsTest = SeededService;
// Runs every test of this suite once for each value that every_store() yields, with store_name
// naming each instance in the test output.
INSTANTIATE_TEST_SUITE_P(Stores, CorsTest, every_store(), store_name);

// Each case sends the same invoice GET with a different Origin field or none. Matching is exact
// and case-sensitive: a longer host that starts with the allowed one, the literal origin "null"
// and the allowed origin in capitals all get 403. A request with no Origin is served normally with
// no grant.
TEST_P(CorsTest, TheDesksOriginIsGrantedByNameAndOthersAreRefused) {
  const struct {
    const char* origin;  // nullptr: no Origin header
    int status;
    const char* granted;  // the Access-Control-Allow-Origin expected, nullptr for none
  } cases[] = {{"zuvo://localhost", 200, "zuvo://localhost"},
               {nullptr, 200, nullptr},
               {"https://evil.example", 403, nullptr},
               {"zuvo://localhost.evil.example", 403, nullptr},
               {"null", 403, nullptr},
               {"ZUVO://LOCALHOST", 403, nullptr}};
  for (const auto& c : cases) {
    Headers headers{{"Content-Type", "application/json"}};
    if (c.origin) headers.emplace_back("Origin", c.origin);
    const auto reply = http.request("GET", "/api/invoices/INV-2024-00847", {}, headers);
    const std::string name = c.origin ? c.origin : "(none)";
    EXPECT_EQ(reply.status, c.status) << name;
    // The grant header must be present exactly when the case names an expected origin, so a
    // refused or absent origin never gets one.
    EXPECT_EQ(reply.has("access-control-allow-origin"), c.granted != nullptr) << name;
    if (c.granted) {
      EXPECT_EQ(reply.header("access-control-allow-origin"), c.granted);
    }
    // Every answer must list Origin in Vary, including refusals and answers to requests without an
    // Origin field, because the answer differs by origin and a shared cache must not reuse it for
    // another one.
    EXPECT_NE(reply.header("vary").find("Origin"), std::string::npos) << name;
    if (c.status == 403) {
      EXPECT_NE(reply.error().find("may not use this service"), std::string::npos);
    }
  }
}

// Requested header names are matched case-insensitively and with or without a space after commas.
// Any header outside the desk's set refuses the whole preflight, even one that only resembles
// idempotency-key. A method the path does not support gets 403, and an unknown path gets 404
// instead of a CORS refusal.
TEST_P(CorsTest, PreflightsAreAnsweredForTheDesksOwnHeadersOnly) {
  const struct {
    const char* name;
    const char* path;
    const char* origin;
    const char* method;
    const char* headers;
    int status;
  } cases[] = {
      {"POST of a payment", "/api/transactions", "zuvo://localhost", "POST", "content-type", 204},
      {"GET of an invoice", "/api/invoices/P-00847", "zuvo://localhost", "GET", "Content-Type",
       204},
      {"no headers asked", "/api/summary", "zuvo://localhost", "GET", "", 204},
      {"a payment with its key", "/api/transactions", "zuvo://localhost", "POST",
       "content-type,idempotency-key", 204},
      {"the key in capitals", "/api/transactions", "zuvo://localhost", "POST",
       "Content-Type, Idempotency-Key", 204},
      {"the key alone", "/api/transactions", "zuvo://localhost", "POST", "idempotency-key", 204},
      {"the key and another header", "/api/transactions", "zuvo://localhost", "POST",
       "idempotency-key, x-idempotency-key", 403},
      {"another origin", "/api/transactions", "https://evil.example", "POST", "content-type", 403},
      {"an extra header", "/api/transactions", "zuvo://localhost", "POST",
       "content-type, x-api-key", 403},
      {"a method the path lacks", "/api/transactions", "zuvo://localhost", "DELETE", "content-type",
       403},
      {"POST on an invoice", "/api/invoices/INV-2024-00847", "zuvo://localhost", "POST", "", 403},
      {"an unknown path", "/api/secrets", "zuvo://localhost", "GET", "content-type", 404},
  };
  for (const auto& c : cases) {
    Headers headers{{"Origin", c.origin}, {"Access-Control-Request-Method", c.method}};
    // An empty string in the table means the field is left out of the request, not sent with an
    // empty value.
    if (*c.headers) headers.emplace_back("Access-Control-Request-Headers", c.headers);
    const auto reply = http.request("OPTIONS", c.path, {}, headers);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    if (c.status == 204) {
      EXPECT_EQ(reply.header("access-control-allow-origin"), c.origin) << c.name;
      // The allowed headers are the same fixed list whatever was asked. This is why "no headers
      // asked" and "the key alone" still receive all three.
      EXPECT_EQ(reply.header("access-control-allow-headers"),
                "Authorization, Content-Type, Idempotency-Key")
          << c.name;
      // Only checks that the requested method appears in the list, so the list may name other
      // methods too.
      EXPECT_NE(reply.header("access-control-allow-methods").find(c.method), std::string::npos)
          << c.name;
      EXPECT_NE(reply.header("vary").find("Origin"), std::string::npos) << c.name;
      EXPECT_TRUE(reply.body.empty()) << c.name;
      // A 204 has neither a body nor a Content-Length field.
      EXPECT_FALSE(reply.has("content-length")) << c.name;
    } else {
      // A refusal grants nothing; the origin itself is named only if it is on the list,
      // so that the desk can read the error text.
      EXPECT_FALSE(reply.has("access-control-allow-methods")) << c.name;
      EXPECT_FALSE(reply.has("access-control-allow-headers")) << c.name;
      EXPECT_EQ(reply.has("access-control-allow-origin"),
                std::string(c.origin) == "zuvo://localhost")
          << c.name;
      EXPECT_FALSE(reply.error().empty()) << c.name;
    }
  }
}

// Starts its own unseeded service with two --allow-origin flags. The default desk origin then gets
// 403, which shows that the flags replace the list instead of adding to it.
TEST(CorsAllowList, GivenOriginsReplaceTheDefault) {
  TempDir dir;
  ServiceProcess service({"--database", dir.file("c.db"), "--allow-origin", "http://127.0.0.1:5173",
                          "--allow-origin", "https://desk.example.org"});
  HttpClient http(service.host(), service.port());
  for (const auto& [origin, status] :
       std::vector<std::pair<std::string, int>>{{"http://127.0.0.1:5173", 404},
                                                {"https://desk.example.org", 404},
                                                {"zuvo://localhost", 403}}) {
    const auto reply = http.request("GET", "/api/invoices/INV-2024-00001", {},
                                    {{"Content-Type", "application/json"}, {"Origin", origin}});
    // The database is not seeded: an allowed origin reaches the lookup and its 404.
    EXPECT_EQ(reply.status, status) << origin;
    // The refused default origin is expected to get an empty grant value. Each allowed origin gets
    // its own name back.
    EXPECT_EQ(reply.header("access-control-allow-origin"), status == 404 ? origin : "") << origin;
  }
}

}  // namespace
}  // namespace collections::testing
