/*
 * Turns a JSON Web Key Set text into a map of verification keys by kid. Each key is screened by
 * its members, reduced to its public numbers and then confirmed by the JOSE library, including its
 * size. TokenKeys keeps the set in use behind a mutex as a shared pointer. Readers copy that
 * pointer, and a reload builds a whole new set before it swaps the pointer.
 */
#include "sign_in/token_keys.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "sign_in/jose.hpp"

namespace collections {
namespace {

using json = nlohmann::json;

// A key set holds a handful of keys; anything far larger is not one.
constexpr std::size_t kMaxKeySetBytes = std::size_t{1024} * 1024;
constexpr unsigned kMinRsaBits = 2048;

bool is_text(const json& key, const char* name) {
  const auto it = key.find(name);
  return it != key.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// A missing member passes. A present one must be exactly that text, so "use": "enc" or "alg":
// "RS512" rules the key out.
bool absent_or(const json& key, const char* name, std::string_view expected) {
  const auto it = key.find(name);
  return it == key.end() || (it->is_string() && it->get_ref<const std::string&>() == expected);
}

// Only a key meant for verifying signatures: "use" sig, "key_ops" with verify.
bool for_signatures(const json& key) {
  if (!absent_or(key, "use", "sig")) return false;
  const auto ops = key.find("key_ops");
  if (ops == key.end()) return true;
  // A key_ops that is not an array, or an array without "verify" such as ["sign"], rules the key
  // out. Members that are not text never match.
  if (!ops->is_array()) return false;
  for (const auto& op : *ops) {
    if (op == "verify") return true;
  }
  return false;
}

// The key reduced to what describes it, or nullopt when it is not one the service uses.
std::optional<VerificationKey> usable_key(const json& key) {
  if (!key.is_object() || !is_text(key, "kid") || !for_signatures(key)) return std::nullopt;
  if (key.contains("d")) return std::nullopt;  // a private key has no place in this file
  // Only the members the library needs to build the key are copied. use, alg and key_ops play no
  // further part once the key has been screened.
  json reduced;
  KeyKind kind;
  if (key.value("kty", "") == "RSA" && is_text(key, "n") && is_text(key, "e") &&
      absent_or(key, "alg", "RS256")) {
    kind = KeyKind::rsa;
    reduced = {{"kty", "RSA"}, {"kid", key["kid"]}, {"n", key["n"]}, {"e", key["e"]}};
  } else if (key.value("kty", "") == "EC" && key.value("crv", "") == "P-256" && is_text(key, "x") &&
             is_text(key, "y") && absent_or(key, "alg", "ES256")) {
    kind = KeyKind::ec_p256;
    reduced = {
        {"kty", "EC"}, {"kid", key["kid"]}, {"crv", "P-256"}, {"x", key["x"]}, {"y", key["y"]}};
  } else {
    return std::nullopt;
  }
  // The library decides whether the numbers make a valid public key.
  auto text = reduced.dump();
  auto jwk = make_jwk();
  if (r_jwk_import_from_json_str(jwk.get(), text.c_str()) != RHN_OK ||
      r_jwk_is_valid(jwk.get()) != RHN_OK) {
    return std::nullopt;
  }
  unsigned bits = 0;
  const int type = r_jwk_key_type(jwk.get(), &bits, R_FLAG_IGNORE_REMOTE);
  // The returned flags must say public and must match the kind the members claimed. An RSA key of
  // 1024 bits, or an EC key whose size is not 256, is dropped like any other unusable key.
  if (!(type & R_KEY_TYPE_PUBLIC)) return std::nullopt;
  const bool fits = kind == KeyKind::rsa ? (type & R_KEY_TYPE_RSA) && bits >= kMinRsaBits
                                         : (type & R_KEY_TYPE_EC) && bits == 256;
  if (!fits) return std::nullopt;
  return VerificationKey{kind, std::move(text)};
}

}  // namespace

KeySetRead parse_key_set(std::string_view text) {
  // Parsing without exceptions turns malformed text into a discarded value instead of a throw.
  const auto document = json::parse(text, nullptr, false);
  if (document.is_discarded()) return {nullptr, "is not JSON"};
  const auto keys = document.is_object() ? document.find("keys") : document.end();
  if (keys == document.end() || !keys->is_array()) {
    return {nullptr, "is not a JSON Web Key Set: it has no \"keys\" array"};
  }
  auto set = std::make_shared<KeySet>();
  // Unusable keys are only counted. Two usable keys that share a kid refuse the whole set, but a
  // skipped key may share a kid with a usable one.
  for (const auto& key : *keys) {
    auto usable = usable_key(key);
    if (!usable) {
      ++set->skipped;
      continue;
    }
    // usable_key has already required kid to be non-empty text.
    const auto kid = key["kid"].get<std::string>();
    if (!set->by_kid.emplace(kid, std::move(*usable)).second) {
      return {nullptr, "holds two keys with the kid \"" + kid + "\""};
    }
  }
  if (set->by_kid.empty()) {
    return {nullptr,
            "holds no usable key: each needs a kid and must be an RSA public key of at least "
            "2048 bits or an EC P-256 public key, fit for signatures"};
  }
  return {std::move(set), {}};
}

KeySetRead read_key_set(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {nullptr, path + ": cannot be read: " + std::strerror(errno)};
  // The buffer is one byte larger than the limit, so an oversized file shows itself by filling it.
  // A 1,048,576-byte file is read whole and accepted; one of 1,048,577 bytes or more is refused.
  std::string text(kMaxKeySetBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reaching the end of a short file sets eof and fail but not bad, so only a real read error
  // stops here.
  if (in.bad()) return {nullptr, path + ": cannot be read: " + std::strerror(errno)};
  // Cuts the buffer to the bytes actually read, dropping the unused zero bytes.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxKeySetBytes) return {nullptr, path + ": is larger than 1 MiB"};
  auto read = parse_key_set(text);
  if (!read.error.empty()) read.error = path + ": " + read.error;
  return read;
}

std::string describe(const KeySet& keys) {
  const auto n = keys.by_kid.size();
  // Gives "1 key", or "3 keys (2 unusable skipped)" when some keys were skipped.
  std::string text = std::to_string(n) + (n == 1 ? " key" : " keys");
  if (keys.skipped) text += " (" + std::to_string(keys.skipped) + " unusable skipped)";
  return text;
}

// There is no empty state: a first read that fails throws, so keys_ is never null afterwards.
// reload relies on this when it counts the keys it keeps.
TokenKeys::TokenKeys(std::string path) : path_(std::move(path)) {
  auto read = read_key_set(path_);
  if (!read.keys) throw std::runtime_error(read.error);
  keys_ = std::move(read.keys);
}

// The pointer is copied under the lock. The caller's copy keeps that set alive even after reload
// replaces keys_.
std::shared_ptr<const KeySet> TokenKeys::current() const {
  std::lock_guard lock(mutex_);
  return keys_;
}

TokenKeys::Reload TokenKeys::reload() {
  // The file is read and parsed before the lock is taken, so callers of current() wait only for
  // the pointer swap, not for the disk.
  auto read = read_key_set(path_);
  std::lock_guard lock(mutex_);
  if (!read.keys) {
    const auto n = keys_->by_kid.size();
    return {false, read.error + "; keeping the " + std::to_string(n) + (n == 1 ? " key" : " keys") +
                       " already in use"};
  }
  keys_ = std::move(read.keys);
  return {true, path_ + ": " + describe(*keys_) + " now in use"};
}

}  // namespace collections
