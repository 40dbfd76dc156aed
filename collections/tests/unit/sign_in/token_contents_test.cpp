/*
 * Tests the steps a bearer token passes through around its signature. read_bearer_credentials
 * pulls the token from an Authorization field, and check_token_header settles alg and kid from the
 * decoded header. check_token_claims applies the issuer, audience and time rules and names the
 * agent.
 */
#include "sign_in/token_contents.hpp"

#include <gtest/gtest.h>

#include "sign_in/authorization_header.hpp"

namespace collections {
namespace {

using json = nlohmann::json;

// The scheme matches in any case and must be followed by a blank. Spaces and tabs around the token
// are trimmed, but inner blanks are kept. A bare Bearer gives empty_bearer, kept apart from none,
// which covers no field, an empty field and any other scheme.
TEST(ReadBearerCredentials, FindsTheTokenWhateverTheSchemeCaseAndBlanks) {
  using Kind = BearerCredentials::Kind;
  const struct {
    std::optional<std::string_view> field;
    Kind kind;
    std::string_view token;
  } cases[] = {
      {std::nullopt, Kind::none, ""},
      {"", Kind::none, ""},
      {"Bearer abc.def.ghi", Kind::token, "abc.def.ghi"},
      {"bearer abc", Kind::token, "abc"},
      {"BEARER abc", Kind::token, "abc"},
      {"Bearer   abc  ", Kind::token, "abc"},
      {"Bearer\tabc", Kind::token, "abc"},
      {"Bearer a b", Kind::token, "a b"},  // refused later as a token
      {"Bearer", Kind::empty_bearer, ""},
      {"Bearer   ", Kind::empty_bearer, ""},
      {"Basic dXNlcjpwYXNz", Kind::none, ""},
      {"Bearerabc", Kind::none, ""},
      {"Token abc", Kind::none, ""},
  };
  for (const auto& c : cases) {
    const auto read = read_bearer_credentials(c.field);
    const auto label = std::string(c.field.value_or("(none)"));
    EXPECT_EQ(read.kind, c.kind) << label;
    EXPECT_EQ(read.token, c.token) << label;
  }
}

// alg must be the exact text RS256 or ES256, and kid a non-empty string. typ may be absent or one
// of the JWT forms listed. Any crit member, or a header that is not an object, is refused.
TEST(CheckTokenHeader, AcceptsOnlyRs256AndEs256WithAKid) {
  const struct {
    json header;
    bool accepted;
  } cases[] = {
      {{{"alg", "RS256"}, {"kid", "k1"}}, true},
      {{{"alg", "ES256"}, {"kid", "k1"}, {"typ", "at+jwt"}}, true},
      {{{"alg", "RS256"}, {"kid", "k1"}, {"typ", "JWT"}}, true},
      {{{"alg", "RS256"}, {"kid", "k1"}, {"typ", "application/at+JWT"}}, true},
      {{{"alg", "none"}, {"kid", "k1"}}, false},
      {{{"alg", "HS256"}, {"kid", "k1"}}, false},
      {{{"alg", "PS256"}, {"kid", "k1"}}, false},
      {{{"alg", "rs256"}, {"kid", "k1"}}, false},
      {{{"alg", "RS384"}, {"kid", "k1"}}, false},
      {{{"kid", "k1"}}, false},
      {{{"alg", json::array({"RS256"})}, {"kid", "k1"}}, false},
      {{{"alg", "RS256"}}, false},
      {{{"alg", "RS256"}, {"kid", ""}}, false},
      {{{"alg", "RS256"}, {"kid", 7}}, false},
      {{{"alg", "RS256"}, {"kid", "k1"}, {"typ", "dpop+jwt"}}, false},
      {{{"alg", "RS256"}, {"kid", "k1"}, {"typ", 1}}, false},
      {{{"alg", "RS256"}, {"kid", "k1"}, {"crit", json::array({"exp"})}}, false},
      {json::array(), false},
  };
  for (const auto& c : cases) {
    const auto check = check_token_header(c.header);
    // Acceptance shows as a set alg, and the refusal text explains a failure.
    EXPECT_EQ(check.alg.has_value(), c.accepted) << c.header.dump() << ": " << check.refusal;
  }
  EXPECT_EQ(check_token_header({{"alg", "ES256"}, {"kid", "k9"}}).kid, "k9");
}

// A fixed clock keeps the time cases exact. The claims are valid at kNow, and each case changes a
// single member.
class CheckTokenClaims : public ::testing::Test {
 protected:
  static constexpr double kNow = 1'750'000'000;
  const TokenRules rules{"https://auth.example/oidc", "zuvo-collections"};
  json claims = {{"iss", "https://auth.example/oidc"},
                 {"sub", "u1"},
                 {"aud", "zuvo-collections"},
                 {"iat", kNow - 10},
                 {"exp", kNow + 600},
                 {"nbf", kNow - 10},
                 {"preferred_username", "e.kpodo"}};
};

TEST_F(CheckTokenClaims, AcceptsTheAuthoritysShapeAndNamesTheAgent) {
  const auto check = check_token_claims(claims, rules, kNow);
  EXPECT_EQ(check.refusal, "");
  EXPECT_EQ(check.username, "e.kpodo");
}

// The leeway is 60 seconds both ways. An exp of kNow - 60 is refused and kNow - 59 passes, while
// an nbf of kNow + 60 passes and kNow + 61 is refused. iss must match exactly, aud may be a string
// or an array of strings that holds ours, and the time members must be numbers, fractional or huge
// ones included.
TEST_F(CheckTokenClaims, RefusesWrongIssuerAudienceTimesAndTypes) {
  const struct {
    const char* name;
    const char* member;
    json value;  // null removes the member
    bool accepted;
  } cases[] = {
      {"iss with a trailing slash", "iss", "https://auth.example/oidc/", false},
      {"iss in other case", "iss", "https://AUTH.example/oidc", false},
      {"no iss", "iss", nullptr, false},
      {"iss as an array", "iss", json::array({"https://auth.example/oidc"}), false},
      {"aud of another API", "aud", "zuvo-desk", false},
      {"aud array holding ours", "aud", json::array({"zuvo-desk", "zuvo-collections"}), true},
      {"aud array without ours", "aud", json::array({"zuvo-desk"}), false},
      {"aud array with a number", "aud", json::array({"zuvo-collections", 1}), false},
      {"empty aud array", "aud", json::array(), false},
      {"aud as an object", "aud", {{"zuvo-collections", true}}, false},
      {"no aud", "aud", nullptr, false},
      {"no exp", "exp", nullptr, false},
      {"exp as text", "exp", "1750000600", false},
      {"exp as true", "exp", true, false},
      {"expired past the leeway", "exp", kNow - 61, false},
      {"expired exactly at the leeway", "exp", kNow - 60, false},
      {"expired within the leeway", "exp", kNow - 59, true},
      {"fractional exp", "exp", kNow + 0.5, true},
      {"exp far away", "exp", 1e300, true},
      {"no nbf", "nbf", nullptr, true},
      {"nbf within the leeway", "nbf", kNow + 60, true},
      {"nbf past the leeway", "nbf", kNow + 61, false},
      {"nbf as text", "nbf", "0", false},
      {"iat as text", "iat", "yesterday", false},
      {"sub as a number", "sub", 42, false},
      {"username as a number", "preferred_username", 7, true},
  };
  for (const auto& c : cases) {
    auto changed = claims;
    if (c.value.is_null()) {
      changed.erase(c.member);
    } else {
      changed[c.member] = c.value;
    }
    const auto check = check_token_claims(changed, rules, kNow);
    EXPECT_EQ(check.refusal.empty(), c.accepted) << c.name << ": " << check.refusal;
  }
  // A claims value that is not an object is refused.
  EXPECT_FALSE(check_token_claims(json::array(), rules, kNow).refusal.empty());
}

// A preferred_username that is absent or not a string leaves username empty without refusing the
// token.
TEST_F(CheckTokenClaims, ANameOfAnotherTypeIsNoName) {
  claims["preferred_username"] = json::array({"e.kpodo"});
  EXPECT_EQ(check_token_claims(claims, rules, kNow).username, std::nullopt);
  claims.erase("preferred_username");
  EXPECT_EQ(check_token_claims(claims, rules, kNow).username, std::nullopt);
}

}  // namespace
}  // namespace collections
