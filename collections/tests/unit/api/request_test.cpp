// Reading requests: paths and their percent-encoding, JSON bodies, and the
// preflight rule.

#include <gtest/gtest.h>

#include "api/cors.hpp"
#include "api/router.hpp"
#include "payments/request_body.hpp"

namespace collections {
namespace {

// valid says whether the target parses at all, and route is empty when it parses but names no
// route. Decoding happens per segment, so "%2F" stays inside the invoice id as "a/b" while a
// literal "/a/b" matches nothing. An empty id still matches the invoice route, a trailing slash on
// summary does not, a query is ignored, and a broken escape or a target not starting with "/" is
// invalid.
TEST(MatchTarget, KeepsAnEncodedSlashInsideItsSegment) {
  const struct {
    const char* target;
    bool valid;
    std::optional<Route> route;
    const char* argument;
  } cases[] = {
      {"/api/invoices/INV-2024-00847", true, Route::invoice, "INV-2024-00847"},
      {"/api/invoices/%20P-00847%20", true, Route::invoice, " P-00847 "},
      {"/api/invoices/a%2Fb", true, Route::invoice, "a/b"},
      {"/api/invoices/%C3%A9", true, Route::invoice, "\xc3\xa9"},
      {"/api/invoices/", true, Route::invoice, ""},
      {"/api/invoices/a/b", true, std::nullopt, ""},
      {"/api/transactions", true, Route::transactions, ""},
      {"/api/transactions?x=1", true, Route::transactions, ""},
      {"/api/transactions/TXN-00001", true, Route::transaction, "TXN-00001"},
      {"/api/summary", true, Route::summary, ""},
      {"/api/summary/", true, std::nullopt, ""},
      {"/api/invoices/%", false, std::nullopt, ""},
      {"/api/invoices/%4", false, std::nullopt, ""},
      {"/api/invoices/%zz", false, std::nullopt, ""},
      {"api/summary", false, std::nullopt, ""},
      {"*", false, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto matched = match_target(c.target);
    EXPECT_EQ(matched.valid, c.valid) << c.target;
    // ASSERT rather than EXPECT, so a missing match ends the test before match is dereferenced
    // below.
    ASSERT_EQ(matched.match.has_value(), c.route.has_value()) << c.target;
    if (c.route) {
      EXPECT_EQ(matched.match->route, *c.route) << c.target;
      EXPECT_EQ(matched.match->argument, c.argument) << c.target;
    }
  }
}

TEST(DecodeObject, KeepsNumbersAsWrittenAndRefusesAmbiguity) {
  // Numbers keep the text they were written with: "150.50" keeps its trailing zero, and the
  // 24-digit integer, beyond any 64-bit type, survives unchanged.
  const auto body = decode_object(
      R"({"amount": 150.50, "n": 12, "big": 123456789012345678901234, "s": "x", "o": {"amount": 1}, "a": [], "z": null})");
  ASSERT_EQ(body.error, "");
  EXPECT_EQ(body.members.at("amount").text, "150.50");
  EXPECT_EQ(body.members.at("amount").kind, JsonMember::Kind::number);
  EXPECT_EQ(body.members.at("n").text, "12");
  EXPECT_EQ(body.members.at("big").text, "123456789012345678901234");
  EXPECT_EQ(body.members.at("s").kind, JsonMember::Kind::string);
  EXPECT_EQ(body.members.at("o").kind, JsonMember::Kind::object);
  EXPECT_EQ(body.members.at("a").kind, JsonMember::Kind::array);
  EXPECT_EQ(body.members.at("z").kind, JsonMember::Kind::null);
  // Seven top-level members; the members of nested objects are not flattened into the map.
  EXPECT_EQ(body.members.size(), 7u);  // the nested "amount" is not a top-level member

  // Each refusal needs an error containing the fragment and no members: a trailing second value, a
  // non-object top level, a repeated key, invalid UTF-8 in a string, an exponent too large for a
  // double, and the bare NaN literal.
  const struct {
    const char* text;
    const char* error;
  } refused[] = {{"", "not valid JSON"},
                 {"{", "not valid JSON"},
                 {"{} {}", "not valid JSON"},
                 {"[]", "must be a JSON object"},
                 {"5", "must be a JSON object"},
                 {R"({"a":1,"a":2})", "\"a\" more than once"},
                 {"{\"a\":\"\xff\"}", "not valid JSON"},
                 {R"({"a":1e999})", "out of range"},
                 {R"({"a":NaN})", "not valid JSON"}};
  for (const auto& r : refused) {
    const auto decoded = decode_object(r.text);
    // The error is matched as a substring, so text around the fragment may change.
    EXPECT_NE(decoded.error.find(r.error), std::string::npos) << r.text << " -> " << decoded.error;
    EXPECT_TRUE(decoded.members.empty()) << r.text;
  }
}

// Items are split on commas with spaces and tabs around them ignored, and the match is exact and
// case-sensitive, so "get", a prefix, the whole list or an empty method is never listed, even
// after a trailing comma.
TEST(MethodListed, FindsExactlyTheMethodsOfTheList) {
  const struct {
    const char* methods;
    const char* method;
    bool listed;
  } cases[] = {{"GET, POST", "GET", true},
               {"GET, POST", "POST", true},
               {"GET,POST", "POST", true},
               {"GET ,\tPOST ", "POST", true},
               {"GET", "GET", true},
               {"GET, POST", "PUT", false},
               {"GET, POST", "get", false},
               {"GET, POST", "GE", false},
               {"GET, POST", "GET, POST", false},
               {"GET, POST", "", false},
               {"GET,", "", false},
               {"", "GET", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(method_listed(c.methods, c.method), c.listed) << c.methods << " / " << c.method;
  }
}

TEST(CorsPolicy, PreflightsMayAskForTheDesksHeadersAndTheMethodsOfThePath) {
  const CorsPolicy cors({"zuvo://localhost"});
  EXPECT_TRUE(cors.allows("zuvo://localhost"));
  // Origins are compared exactly, so a trailing slash makes a different origin.
  EXPECT_FALSE(cors.allows("zuvo://localhost/"));
  // Requested headers may only be content-type, idempotency-key and authorization, in any case,
  // with spaces and trailing commas tolerated. Any other header, or a near miss such as
  // "idempotency-keys", refuses the preflight. The method must appear case-sensitively in the
  // path's list "GET, POST".
  const struct {
    const char* method;
    const char* headers;
    bool allowed;
  } cases[] = {{"POST", "content-type", true},
               {"GET", "Content-Type", true},
               {"GET", "", true},
               {"GET", " content-type ,", true},
               {"POST", "content-type, x-a", false},
               {"POST", "Content-Type,IDEMPOTENCY-KEY", true},
               {"POST", "idempotency-keys", false},
               {"PUT", "content-type", false},
               {"get", "", false},
               {"GET", "authorization", true},
               {"POST", "Authorization, Content-Type, Idempotency-Key", true},
               {"GET", "authorization-x", false},
               {"GET", "cookie", false}};
  for (const auto& c : cases) {
    // refuse_preflight is true when it refuses, so its negation is compared with allowed.
    EXPECT_EQ(!cors.refuse_preflight(c.method, c.headers, "GET, POST"), c.allowed)
        << c.method << " / " << c.headers;
  }
}

// check_origin_syntax is true for a refused origin. Only scheme, lowercase host and optional port
// pass, with no path or trailing slash, and "*", "null", a missing scheme or a missing host are
// refused.
TEST(CheckOriginSyntax, AcceptsOnlyPlainOrigins) {
  for (const char* good : {"zuvo://localhost", "http://127.0.0.1:5173", "https://[::1]:8443",
                           "https://desk.example.com"}) {
    EXPECT_FALSE(check_origin_syntax(good)) << good;
  }
  for (const char* bad : {"*", "null", "", "localhost", "https://", "https://a.example/",
                          "https://A.example", "https://a.example/path", "://x"}) {
    EXPECT_TRUE(check_origin_syntax(bad)) << bad;
  }
}

}  // namespace
}  // namespace collections
