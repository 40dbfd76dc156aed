// Bearer tokens at the service's door: which tokens open it, what a refusal
// looks like to the desk, and that a refused request records nothing.

#include <nlohmann/json.hpp>

#include "support/seeded_service.hpp"
#include "support/signed_in_service.hpp"

namespace collections::testing {
namespace {

using json = nlohmann::json;
using SignInTest = SignedInService;

// The challenge sent when a token was presented but refused; a request with no usable bearer token
// gets a bare "Bearer" instead.
constexpr const char* kInvalidToken = R"(Bearer error="invalid_token")";
constexpr const char* kSignInAgain = "Sign in again: your session is not valid";
constexpr const char* kSignIn = "Sign in to use the Collections service";

// Each value becomes a separate Authorization field, so two values send the field twice and an
// empty list sends none.
Headers desk_headers(const std::vector<std::string>& authorizations) {
  Headers headers{{"Content-Type", "application/json"}, {"Origin", "zuvo://localhost"}};
  for (const auto& value : authorizations) headers.emplace_back("Authorization", value);
  return headers;
}

// A null value removes the claim, which lets a case drop a claim such as exp; any other value
// replaces it.
json with(json claims, const char* member, json value) {
  if (value.is_null()) {
    claims.erase(member);
  } else {
    claims[member] = std::move(value);
  }
  return claims;
}

TEST_F(SignInTest, EveryRefusedTokenIsA401ThatRecordsNothing) {
  const auto claims = access_claims();
  // The token's own iat serves as "now", so the exp and nbf cases are offsets from it.
  const auto now = claims["iat"].get<std::int64_t>();
  const auto good = rsa().sign(claims);
  // The claims are encoded again with another username, to be spliced between the header and the
  // signature of a good token.
  const auto forged_claims = base64url(with(claims, "preferred_username", "k.mensah").dump());
  const auto dot = good.find('.');
  auto padded = claims;
  padded["pad"] = std::string(6 * 1024, 'p');  // a token just over 8 KiB, in a head under 12
  const auto long_token = rsa().sign(padded);
  // The token must really be larger than 8 KiB for the "over 8 KiB" case to test that limit.
  ASSERT_GT(long_token.size(), 8u * 1024);

  // Each case sends the same payment; the first three carry no usable bearer token and get the
  // bare challenge, while the rest present a token that is refused: a bad signature or key choice,
  // exp 61 s before iat, nbf 120 s after it, a missing or textual exp, a foreign issuer or
  // audience, too large, or sent twice.
  const struct {
    const char* name;
    std::vector<std::string> authorization;  // the Authorization fields sent
    const char* challenge;
    const char* error;
  } cases[] = {
      {"no header", {}, "Bearer", kSignIn},
      {"another scheme", {"Basic ZS5rcG9kbzpzZWNyZXQ="}, "Bearer", kSignIn},
      {"an empty token", {"Bearer "}, "Bearer", kSignIn},
      {"garbage", {"Bearer garbage"}, kInvalidToken, kSignInAgain},
      {"alg none",
       {"Bearer " + base64url(R"({"alg":"none","kid":"rsa-2026-01"})") + "." +
        base64url(claims.dump()) + "."},
       kInvalidToken,
       kSignInAgain},
      {"HS256 keyed with the RSA public key",
       {"Bearer " + sign_hs256(rsa().public_pem(), rsa().kid(), claims)},
       kInvalidToken,
       kSignInAgain},
      {"unknown kid",
       {"Bearer " + rsa().sign_with_kid("rsa-2025-12", claims)},
       kInvalidToken,
       kSignInAgain},
      {"no kid", {"Bearer " + ec().sign_with_kid("", claims)}, kInvalidToken, kSignInAgain},
      {"ES256 naming the RSA key",
       {"Bearer " + ec().sign_with_kid(rsa().kid(), claims)},
       kInvalidToken,
       kSignInAgain},
      {"claims changed after signing",
       {"Bearer " + good.substr(0, dot + 1) + forged_claims + good.substr(good.rfind('.'))},
       kInvalidToken,
       kSignInAgain},
      {"expired",
       {"Bearer " + rsa().sign(with(claims, "exp", now - 61))},
       kInvalidToken,
       kSignInAgain},
      {"not yet valid",
       {"Bearer " + rsa().sign(with(claims, "nbf", now + 120))},
       kInvalidToken,
       kSignInAgain},
      {"no exp",
       {"Bearer " + rsa().sign(with(claims, "exp", nullptr))},
       kInvalidToken,
       kSignInAgain},
      {"exp as text",
       {"Bearer " + rsa().sign(with(claims, "exp", std::to_string(now + 600)))},
       kInvalidToken,
       kSignInAgain},
      {"another issuer",
       {"Bearer " + ec().sign(with(claims, "iss", "https://auth.evil.example/api/oidc"))},
       kInvalidToken,
       kSignInAgain},
      {"the desk's audience",
       {"Bearer " + ec().sign(with(claims, "aud", "zuvo-desk"))},
       kInvalidToken,
       kSignInAgain},
      {"over 8 KiB", {"Bearer " + long_token}, kInvalidToken, kSignInAgain},
      {"two Authorization fields",
       {"Bearer " + good, "Bearer " + good},
       kInvalidToken,
       kSignInAgain},
  };
  const auto invoice = demo_invoice(31);
  // A 10 cash payment on invoice 31, named for the test agent; after the loop this invoice must
  // still be untouched.
  const Payment payment{invoice, "cash", 10, "", kTestAgent};
  for (const auto& c : cases) {
    // Sent through http rather than api so that each case controls the Authorization fields
    // exactly.
    const auto reply = http.request("POST", "/api/transactions", payment_body(payment),
                                    desk_headers(c.authorization));
    EXPECT_EQ(reply.status, 401) << c.name << ": " << reply.body;
    EXPECT_EQ(reply.header("www-authenticate"), c.challenge) << c.name;
    EXPECT_EQ(reply.error(), c.error) << c.name;
    // The desk in a browser may read the refusal; nosniff as on every answer.
    EXPECT_EQ(reply.header("access-control-allow-origin"), "zuvo://localhost") << c.name;
    EXPECT_EQ(reply.header("x-content-type-options"), "nosniff") << c.name;
  }

  // Read with a good token: nothing of the above was recorded.
  const auto after = api.get_invoice(invoice);
  ASSERT_EQ(after.status, 200) << after.error;
  EXPECT_EQ(after.value->status, "Unpaid");
  EXPECT_EQ(after.value->paid, 0.0);
  const auto list = api.list_transactions();
  ASSERT_EQ(list.status, 200);
  // No transaction in the list may belong to the invoice that the refused requests tried to pay.
  for (const auto& t : *list.value) EXPECT_NE(t.invoiceId, invoice);
  // And the service still takes the payment from the agent the token names.
  EXPECT_EQ(api.record_payment(payment).status, 201);
}

TEST_F(SignInTest, TokensOfEitherKeyAndEitherShapeOpenEveryRead) {
  const auto claims = access_claims();
  // The tokens cover both signing keys, both typ values and an audience given as an array that
  // includes the service's audience.
  for (const auto& token :
       {rsa().sign(claims, {{"typ", "at+jwt"}}), ec().sign(claims, {{"typ", "JWT"}}),
        ec().sign(with(claims, "aud", json::array({"zuvo-desk", kTestAudience})))}) {
    // sign_in replaces the token that api sends with every later call.
    api.sign_in(token);
    EXPECT_EQ(api.get_invoice("INV-2024-00847").status, 200);
    // A 404 shows that the request got past sign-in; only the receipt is unknown.
    EXPECT_EQ(api.get_receipt("TXN-99999").status, 404);
    EXPECT_EQ(api.list_transactions().status, 200);
    EXPECT_EQ(api.summary().status, 200);
    // The scheme name is case-insensitive.
    EXPECT_EQ(http.request("GET", "/api/summary", {}, desk_headers({"bearer " + token})).status,
              200);
  }
}

TEST_F(SignInTest, ReadsWithoutATokenLearnNothing) {
  // An empty token makes headers() leave out Authorization entirely.
  api.sign_in("");
  EXPECT_EQ(api.get_invoice("INV-2024-00847").status, 401);
  // The second id form must be refused too before any lookup takes place.
  EXPECT_EQ(api.get_invoice("P-00847").status, 401);
  EXPECT_EQ(api.get_receipt("TXN-00001").status, 401);
  EXPECT_EQ(api.list_transactions().status, 401);
  EXPECT_EQ(api.summary().status, 401);
  // Nor which paths and methods exist: those answers wait for a sign-in too.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/api/secrets"}, {"DELETE", "/api/transactions"}, {"OPTIONS", "/api/summary"}}) {
    // desk_headers({}) sends no Authorization, so the unknown path and the wrong methods must
    // still answer 401 rather than 404 or 405.
    const auto reply = http.request(method, path, {}, desk_headers({}));
    EXPECT_EQ(reply.status, 401) << method << " " << path;
    EXPECT_EQ(reply.header("www-authenticate"), "Bearer") << method << " " << path;
  }
  // What lies outside the API is no secret.
  EXPECT_EQ(http.request("GET", "/", {}, desk_headers({})).status, 404);
}

TEST_F(SignInTest, APreflightNeedsNoTokenAndAllowsTheAuthorizationHeader) {
  // No Authorization is sent: a preflight must succeed without a token.
  const auto reply = http.request(
      "OPTIONS", "/api/transactions", {},
      {{"Origin", "zuvo://localhost"},
       {"Access-Control-Request-Method", "POST"},
       {"Access-Control-Request-Headers", "authorization, content-type, idempotency-key"}});
  EXPECT_EQ(reply.status, 204) << reply.body;
  // The allowed headers come back in canonical capitalization, whatever case the request used.
  EXPECT_EQ(reply.header("access-control-allow-headers"),
            "Authorization, Content-Type, Idempotency-Key");
  EXPECT_EQ(reply.header("access-control-allow-origin"), "zuvo://localhost");
}

TEST_F(SignInTest, APaymentMayNameOnlyTheSignedInAgent) {
  const auto invoice = demo_invoice(32);
  const struct {
    const char* name;
    // Refusals must compare the body's agent to preferred_username exactly: a trailing blank or
    // capital letters do not match.
    json username;  // preferred_username in the token; null leaves it out
    std::string agent;
    const char* error;
  } cases[] = {
      {"another agent", "k.mensah", kTestAgent,
       "This sign-in may record payments only as k.mensah"},
      {"the name with a blank", kTestAgent, std::string(kTestAgent) + " ",
       "This sign-in may record payments only as e.kpodo"},
      {"the name in capitals", kTestAgent, "E.KPODO",
       "This sign-in may record payments only as e.kpodo"},
      {"no name in the token", nullptr, kTestAgent,
       "This sign-in names no agent, so it cannot record payments"},
      {"a name that is not text", json::array({kTestAgent}), kTestAgent,
       "This sign-in names no agent, so it cannot record payments"},
  };
  // Every refused case uses this same key; if a refusal kept it, the final payment would be
  // answered as a replay rather than with 201.
  const std::string key = "7f0c2a4e-agent-check";
  for (const auto& c : cases) {
    // With a null username the claim is removed, and with an array it is not text; in both cases
    // the token names no agent.
    api.sign_in(ec().sign(with(access_claims(), "preferred_username", c.username)));
    const auto refused = api.record_payment({invoice, "momo", 5, "MM-1", c.agent}, key);
    EXPECT_EQ(refused.status, 403) << c.name;
    EXPECT_EQ(refused.error, c.error) << c.name;
  }
  // Nothing was kept, not even the idempotency keys: the right agent may use one now.
  api.sign_in(ec().sign(access_claims()));
  // The refused payments left nothing paid on the invoice.
  EXPECT_EQ(api.get_invoice(invoice).value->paid, 0.0);
  // The same key and payment now gives 201, a new payment, which shows that no refused attempt
  // reserved the key.
  const auto paid = api.record_payment({invoice, "momo", 5, "MM-1", kTestAgent}, key);
  EXPECT_EQ(paid.status, 201) << paid.error;
  EXPECT_EQ(paid.value->agent, kTestAgent);
}

}  // namespace
}  // namespace collections::testing
