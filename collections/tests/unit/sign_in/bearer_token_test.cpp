/*
 * Tests bearer token checking against a JSON Web Key Set. parse_key_set turns JWKS text into the
 * usable signing keys by kid, check_bearer_token verifies a compact JWS against that set and the
 * token rules, and TokenKeys holds a set loaded from a file that can be reloaded. The suite signs
 * real tokens with RSA and EC keys, then alters headers, claims or signatures to see which refusal
 * text each change earns.
 */
#include "sign_in/bearer_token.hpp"

#include <gtest/gtest.h>

#include "support/service_process.hpp"
#include "support/token_mint.hpp"

namespace collections {
namespace {

using json = nlohmann::json;
using testing::SigningKey;

// Keys are slow to make: one RSA and one EC pair for the whole suite.
class CheckBearerToken : public ::testing::Test {
 protected:
  // outsider_ reuses the kid rsa-1 but is left out of the set, so a token it signs passes the kid
  // lookup and must fail on the signature itself.
  static void SetUpTestSuite() {
    rsa_ = std::make_unique<SigningKey>(SigningKey::rsa("rsa-1"));
    ec_ = std::make_unique<SigningKey>(SigningKey::ec("ec-1"));
    outsider_ = std::make_unique<SigningKey>(SigningKey::rsa("rsa-1"));  // same kid, other key
    auto read = parse_key_set(testing::jwks_of({rsa_.get(), ec_.get()}));
    ASSERT_EQ(read.error, "");
    keys_ = read.keys;
  }
  static void TearDownTestSuite() {
    rsa_.reset();
    ec_.reset();
    outsider_.reset();
    keys_.reset();
  }

  // Every check uses the suite's one key set, the test issuer and audience, and the current time.
  static TokenCheck check(const std::string& token) {
    return check_bearer_token(token, *keys_, {testing::kTestIssuer, testing::kTestAudience},
                              now_seconds());
  }

  // These are static so that SetUpTestSuite fills them once for every test in the suite, and
  // TearDownTestSuite resets them.
  static inline std::unique_ptr<SigningKey> rsa_, ec_, outsider_;
  static inline std::shared_ptr<const KeySet> keys_;
};

// A token with one of its three parts replaced.
std::string with_part(const std::string& token, int index, const std::string& part) {
  // Assumes at least two dots, and the third part is everything after the second dot. For example,
  // replacing index 2 of h.c.s with x gives h.c.x, and an empty part leaves a trailing dot.
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  const std::string parts[] = {token.substr(0, first), token.substr(first + 1, second - first - 1),
                               token.substr(second + 1)};
  std::string out;
  for (int i = 0; i < 3; ++i) out += (i ? "." : "") + (i == index ? part : parts[i]);
  return out;
}

std::string signature_of(const std::string& token) { return token.substr(token.rfind('.') + 1); }

// A typ of at+jwt in the header is accepted, and the username comes from the claims.
TEST_F(CheckBearerToken, AcceptsRs256AndEs256TokensOfTheSet) {
  for (const auto* key : {rsa_.get(), ec_.get()}) {
    const auto result = check(key->sign(testing::access_claims(), {{"typ", "at+jwt"}}));
    EXPECT_TRUE(result.accepted()) << key->kid() << ": " << result.refusal;
    EXPECT_EQ(result.username, testing::kTestAgent);
  }
}

// Each case must be refused with its exact text and no username. The table shows the order of
// checks: shape and size first, then the header's alg, then the kid lookup, then whether the alg
// fits the key type, and only then the signature. HS256 is refused on its alg whatever its key, so
// neither the RSA public key nor the kid text can act as an HMAC secret.
TEST_F(CheckBearerToken, RefusesForgeriesAndMisfits) {
  const auto claims = testing::access_claims();
  const auto good = rsa_->sign(claims);
  auto other_name = claims;
  other_name["preferred_username"] = "k.mensah";
  auto padded = claims;
  // A pad of kMaxTokenBytes characters pushes the signed token past that limit.
  padded["pad"] = std::string(kMaxTokenBytes, 'p');

  const struct {
    const char* name;
    std::string token;
    const char* refusal;
  } cases[] = {
      {"empty", "", "not a compact JWS"},
      {"garbage", "not-a-token", "not a compact JWS"},
      {"four parts", good + ".x", "not a compact JWS"},
      {"standard base64", with_part(good, 2, "ab+/"), "not a compact JWS"},
      {"longer than 8 KiB", rsa_->sign(padded), "too long"},
      {"alg none, no signature",
       testing::base64url(R"({"alg":"none","kid":"rsa-1"})") + "." +
           testing::base64url(claims.dump()) + ".",
       "not a signed JWT"},
      {"HS256 keyed with the RSA public key",
       testing::sign_hs256(rsa_->public_pem(), "rsa-1", claims), "alg not accepted"},
      {"HS256 keyed with the kid", testing::sign_hs256("rsa-1", "rsa-1", claims),
       "alg not accepted"},
      {"unknown kid", rsa_->sign_with_kid("rsa-2", claims), "unknown kid"},
      {"no kid", rsa_->sign_with_kid("", claims), "no kid"},
      {"ES256 naming the RSA key", ec_->sign_with_kid("rsa-1", claims), "alg does not fit the key"},
      {"RS256 naming the EC key", rsa_->sign_with_kid("ec-1", claims), "alg does not fit the key"},
      {"signed by another key of that kid", outsider_->sign(claims), "bad signature"},
      {"claims swapped after signing", with_part(good, 1, testing::base64url(other_name.dump())),
       "bad signature"},
      {"signature of another token", with_part(good, 2, signature_of(rsa_->sign(other_name))),
       "bad signature"},
      {"no signature", with_part(good, 2, ""), "not a signed JWT"},
      {"header relabelled ES256",
       with_part(good, 0, testing::base64url(R"({"alg":"ES256","kid":"ec-1"})")), "bad signature"},
      {"claims not JSON", with_part(good, 1, testing::base64url("{")), "not a signed JWT"},
  };
  for (const auto& c : cases) {
    const auto result = check(c.token);
    EXPECT_EQ(result.refusal, c.refusal) << c.name;
    EXPECT_EQ(result.username, std::nullopt) << c.name;
  }
}

TEST_F(CheckBearerToken, RefusesAnEncryptedToken) {
  // A JWE to the service's own RSA key: well formed, but not a signature.
  auto jwt = make_jwt();
  auto key = make_jwk();
  ASSERT_EQ(r_jwk_import_from_json_str(key.get(), rsa_->public_jwk().dump().c_str()), RHN_OK);
  r_jwt_set_full_claims_json_str(jwt.get(), testing::access_claims().dump().c_str());
  r_jwt_set_enc_alg(jwt.get(), R_JWA_ALG_RSA_OAEP_256);
  r_jwt_set_enc(jwt.get(), R_JWA_ENC_A128GCM);
  const auto jwe = take_library_text(r_jwt_serialize_encrypted(jwt.get(), key.get(), 0));
  ASSERT_FALSE(jwe.empty());
  // A compact JWE has five parts, so it is refused at the shape check, like the four-part case.
  EXPECT_EQ(check(jwe).refusal, "not a compact JWS");
}

// Claim rules run once the signature passes. An exp 120 seconds before iat is expired, and an
// audience naming another API is wrong aud.
TEST_F(CheckBearerToken, TheClaimRulesApplyToASignedToken) {
  auto claims = testing::access_claims();
  claims["exp"] = claims["iat"].get<std::int64_t>() - 120;
  EXPECT_EQ(check(ec_->sign(claims)).refusal, "expired");
  claims = testing::access_claims();
  claims["aud"] = "zuvo-desk";
  EXPECT_EQ(check(ec_->sign(claims)).refusal, "wrong aud");
}

// Each case sits beside one usable EC key with kid e0. The set as a whole is therefore always
// accepted, and an unusable key shows only as one key fewer and one skipped. A key must be for
// signing and carry a non-empty string kid, and it must match its alg label and hold no private
// part. A 512-bit RSA key and an EC key on P-384 are refused.
TEST(ParseKeySet, KeepsUsableSigningKeysAndRefusesSetsWithoutOne) {
  const auto rsa = SigningKey::rsa("r");
  const auto ec = SigningKey::ec("e");
  // Returns a copy of the key with one member set, or with it removed when the value is null.
  const auto with = [](json key, const char* member, json value) {
    if (value.is_null()) {
      key.erase(member);
    } else {
      key[member] = value;
    }
    return key;
  };
  const auto r = rsa.public_jwk();
  const auto e = ec.public_jwk();
  const struct {
    const char* name;
    json key;  // beside one usable EC key of kid "e0"
    bool usable;
  } cases[] = {
      {"RSA", r, true},
      {"RSA for sig with its alg", with(with(r, "use", "sig"), "alg", "RS256"), true},
      {"RSA with key_ops verify", with(r, "key_ops", json::array({"verify"})), true},
      {"RSA for encryption", with(r, "use", "enc"), false},
      {"RSA with key_ops encrypt", with(r, "key_ops", json::array({"encrypt"})), false},
      {"RSA labelled ES256", with(r, "alg", "ES256"), false},
      {"RSA without kid", with(r, "kid", nullptr), false},
      {"RSA with an empty kid", with(r, "kid", ""), false},
      {"RSA with a number kid", with(r, "kid", 5), false},
      {"RSA with a private part", with(r, "d", "AQAB"), false},
      {"RSA of 512 bits", with(r, "n", testing::base64url(std::string(64, '\xC1'))), false},
      {"RSA modulus not base64url", with(r, "n", "!!"), false},
      {"EC", e, true},
      {"EC on P-384", with(e, "crv", "P-384"), false},
      {"EC without y", with(e, "y", nullptr), false},
      {"oct key", {{"kty", "oct"}, {"kid", "h"}, {"k", "c2VjcmV0"}}, false},
      {"a text", "key", false},
  };
  // The companion key takes the kid e0 so it never clashes with the case keys r and e.
  const auto other = with(SigningKey::ec("x").public_jwk(), "kid", "e0");
  for (const auto& c : cases) {
    const auto read = parse_key_set(json{{"keys", {other, c.key}}}.dump());
    ASSERT_EQ(read.error, "") << c.name;
    EXPECT_EQ(read.keys->by_kid.size(), c.usable ? 2u : 1u) << c.name;
    EXPECT_EQ(read.keys->skipped, c.usable ? 0u : 1u) << c.name;
  }

  // Remote and embedded certificates are dropped: the service never fetches a key.
  const auto kept =
      parse_key_set(json{{"keys", {with(r, "x5u", "https://evil.example/k.pem")}}}.dump());
  ASSERT_EQ(kept.error, "");
  EXPECT_EQ(json::parse(kept.keys->by_kid.at("r").jwk_json).contains("x5u"), false);

  // These whole sets are refused: bad JSON, no keys array, no usable key, or a kid used twice even
  // when each key alone is usable. Only the start of each error is compared.
  const struct {
    std::string text;
    std::string error;
  } refused[] = {
      {"", "is not JSON"},
      {"{\"keys\":", "is not JSON"},
      {"[]", "is not a JSON Web Key Set: it has no \"keys\" array"},
      {R"({"keys":{}})", "is not a JSON Web Key Set: it has no \"keys\" array"},
      {R"({"keys":[]})", "holds no usable key"},
      {json{{"keys", {with(r, "use", "enc")}}}.dump(), "holds no usable key"},
      {json{{"keys", {r, with(e, "kid", "r")}}}.dump(), "holds two keys with the kid \"r\""},
  };
  for (const auto& c : refused) {
    const auto read = parse_key_set(c.text);
    EXPECT_EQ(read.keys, nullptr) << c.text;
    EXPECT_EQ(read.error.substr(0, c.error.size()), c.error) << c.text;
  }
}

// Building TokenKeys from a missing file throws, but a failed reload only reports the failure.
// current() goes on returning the same set pointer until a good file is read.
TEST(TokenKeys, AReloadKeepsTheKeysInUseWhenTheFileIsBad) {
  testing::TempDir dir;
  const auto path = dir.file("jwks.json");
  const auto first = SigningKey::ec("first");
  const auto second = SigningKey::ec("second");
  EXPECT_THROW(TokenKeys{path}, std::runtime_error);

  testing::write_file_atomically(path, testing::jwks_of({&first}));
  TokenKeys keys(path);
  const auto before = keys.current();

  testing::write_file_atomically(path, "{\"keys\": [");
  const auto bad = keys.reload();
  EXPECT_FALSE(bad.ok);
  // The message counts the keys still in use, here 1.
  EXPECT_EQ(bad.message, path + ": is not JSON; keeping the 1 key already in use");
  EXPECT_EQ(keys.current(), before);

  testing::write_file_atomically(path, testing::jwks_of({&first, &second}));
  const auto good = keys.reload();
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(good.message, path + ": 2 keys now in use");
  EXPECT_TRUE(keys.current()->by_kid.contains("second"));
  EXPECT_EQ(before->by_kid.size(), 1u);  // a check under way keeps the set it started with
}

}  // namespace
}  // namespace collections
