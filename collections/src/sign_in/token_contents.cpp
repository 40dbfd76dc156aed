/*
 * Judges a token's decoded header and claims against fixed rules and returns a verdict that holds
 * either the values the next step needs or a refusal reason. Each check returns at its first
 * failure, so the refusal names only the first rule broken, in the order the code tests them.
 */
#include "sign_in/token_contents.hpp"

#include <boost/beast/core/string.hpp>

namespace collections {
namespace {

using json = nlohmann::json;

// Both check functions test is_object before their first lookup, so this is only ever called on a
// JSON object.
const json* find(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// A single text must equal the audience exactly. An array must be non-empty, hold only texts and
// contain the audience, so ["api", 5] is refused even though "api" matches.
bool audience_matches(const json& aud, const std::string& audience) {
  if (aud.is_string()) return aud.get_ref<const std::string&>() == audience;
  if (!aud.is_array() || aud.empty()) return false;
  bool found = false;
  for (const auto& member : aud) {
    // One member of the wrong type spoils the claim, whatever else it holds.
    if (!member.is_string()) return false;
    found |= member.get_ref<const std::string&>() == audience;
  }
  return found;
}

}  // namespace

HeaderCheck check_token_header(const json& header) {
  HeaderCheck check;
  if (!header.is_object()) return {std::nullopt, {}, "header is not an object"};
  const auto* alg = find(header, "alg");
  if (!alg || !alg->is_string()) return {std::nullopt, {}, "no alg"};
  if (*alg == "RS256") {
    check.alg = SigningAlg::rs256;
  } else if (*alg == "ES256") {
    check.alg = SigningAlg::es256;
  } else {
    return {std::nullopt, {}, "alg not accepted"};
  }
  const auto* kid = find(header, "kid");
  if (!kid || !kid->is_string() || kid->get_ref<const std::string&>().empty()) {
    return {std::nullopt, {}, "no kid"};
  }
  check.kid = kid->get<std::string>();
  if (const auto* typ = find(header, "typ")) {
    // RFC 9068 names access tokens "at+jwt"; many authorities, Glewlwyd
    // among them, may also say plain "JWT". Media types are case-insensitive
    // and may carry the "application/" prefix (RFC 7515 section 4.1.9).
    auto type = typ->is_string() ? typ->get<std::string>() : std::string("?");
    // "application/at+JWT" loses its 12-character prefix and then matches "at+jwt" regardless of
    // case. A typ that is not text becomes "?" and is refused.
    if (boost::beast::iequals(std::string_view(type).substr(0, 12), "application/")) {
      type.erase(0, 12);
    }
    if (!boost::beast::iequals(type, "JWT") && !boost::beast::iequals(type, "at+jwt")) {
      return {std::nullopt, {}, "typ not accepted"};
    }
  }
  // An extension the sender marks critical must be understood (RFC 7515
  // section 4.1.11); the service understands none.
  if (find(header, "crit")) return {std::nullopt, {}, "crit not understood"};
  return check;
}

ClaimsCheck check_token_claims(const json& claims, const TokenRules& rules, double now) {
  const auto refuse = [](std::string why) { return ClaimsCheck{std::nullopt, std::move(why)}; };
  if (!claims.is_object()) return refuse("claims are not an object");

  const auto* iss = find(claims, "iss");
  if (!iss || !iss->is_string() || iss->get_ref<const std::string&>() != rules.issuer) {
    return refuse("wrong iss");
  }
  const auto* aud = find(claims, "aud");
  if (!aud || !audience_matches(*aud, rules.audience)) return refuse("wrong aud");

  const auto* exp = find(claims, "exp");
  if (!exp || !exp->is_number()) return refuse("no exp");
  // With exp 1000 and the 60-second leeway, now 1059 passes and now 1060 is refused.
  if (now >= exp->get<double>() + kClockLeewaySeconds) return refuse("expired");
  if (const auto* nbf = find(claims, "nbf")) {
    if (!nbf->is_number()) return refuse("nbf not a number");
    // With nbf 1000, now 940 passes and now 939 is refused.
    if (now < nbf->get<double>() - kClockLeewaySeconds) return refuse("not yet valid");
  }
  if (const auto* iat = find(claims, "iat"); iat && !iat->is_number()) {
    return refuse("iat not a number");
  }
  if (const auto* sub = find(claims, "sub"); sub && !sub->is_string()) {
    return refuse("sub not a text");
  }

  ClaimsCheck check;
  // A preferred_username that is not text is ignored rather than refused: username stays empty and
  // the token is still accepted.
  if (const auto* name = find(claims, "preferred_username"); name && name->is_string()) {
    check.username = name->get<std::string>();
  }
  return check;
}

}  // namespace collections
