#include "payments/payment_fingerprint.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace collections {
namespace {

// Length-prefixed, so no choice of texts can make two requests run together
// into the same bytes ("ab" + "c" and "a" + "bc").
void append_field(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
  out += ';';
}

}  // namespace

std::string payment_fingerprint(const PaymentRequest& request) {
  std::string canonical;
  append_field(canonical, request.invoice_id);
  append_field(canonical, request.channel);
  append_field(canonical, request.amount_too_large ? "too-large" : std::to_string(request.amount));
  append_field(canonical, request.reference);
  append_field(canonical, request.agent);

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(canonical.data(), canonical.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(std::size_t{length} * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace collections
