#pragma once
// The token authority's public keys, read from a JSON Web Key Set file
// (RFC 7517) at start and again on request (SIGHUP), so that keys can rotate
// without a restart. Requests read the set in use while a reload replaces it.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace collections {

enum class KeyKind { rsa, ec_p256 };

/// One usable public key: its kind and the JWK as the library reads it,
/// reduced to the members that describe the key (no x5u, x5c or jku: the
/// service never fetches a key from elsewhere).
struct VerificationKey {
  KeyKind kind;
  std::string jwk_json;
};

struct KeySet {
  std::map<std::string, VerificationKey, std::less<>> by_kid;
  std::size_t skipped = 0;  // keys in the file the service cannot use
};

/// The keys, or why the text is not a usable key set.
struct KeySetRead {
  std::shared_ptr<const KeySet> keys;
  std::string error;  // empty on success
};

/// Reads a JWKS text. Keys other than RSA public keys of 2048 bits or more
/// and EC P-256 public keys, each with a kid and fit for signatures, are
/// skipped; a set with none left, or two usable keys with one kid, is refused.
KeySetRead parse_key_set(std::string_view text);

/// parse_key_set on a file's content; the error names the path.
KeySetRead read_key_set(const std::string& path);

class TokenKeys {
 public:
  /// Reads the file; throws std::runtime_error naming the path and the cause.
  explicit TokenKeys(std::string path);

  /// The set in use; stays valid for the caller across a reload.
  [[nodiscard]] std::shared_ptr<const KeySet> current() const;

  struct Reload {
    bool ok = false;
    std::string message;  // how many keys are now in use, or why the old ones stay
  };
  /// Reads the file again: a usable set replaces the one in use, anything
  /// else leaves it in place.
  Reload reload();

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
  mutable std::mutex mutex_;
  std::shared_ptr<const KeySet> keys_;
};

/// "N keys" with the skipped ones named when there are any.
std::string describe(const KeySet& keys);

}  // namespace collections
