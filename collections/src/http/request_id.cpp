/*
 * Checks request ids offered by clients and makes fresh ones from 16 random bytes written as
 * lower-case hexadecimal.
 */
#include "http/request_id.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <random>

namespace collections {
namespace {

bool safe(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes of 0x80 and above are refused before isalnum() sees them.
  if (u >= 0x80) return false;
  if (std::isalnum(u)) return true;
  static constexpr std::string_view kPunctuation = "-_.:/+=";
  return kPunctuation.find(c) != std::string_view::npos;
}

}  // namespace

bool well_formed_request_id(std::string_view id) {
  return !id.empty() && id.size() <= kMaxRequestIdBytes && std::all_of(id.begin(), id.end(), safe);
}

std::string new_request_id() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // The system's generator failed: an id needs to be unique, not secret.
    thread_local std::mt19937_64 fallback{std::random_device{}()};
    // Each mt19937_64 draw yields 64 bits, and the cast keeps only the low 8.
    for (auto& b : bytes) b = static_cast<unsigned char>(fallback());
  }
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string id;
  id.reserve(bytes.size() * 2);
  // High nibble first, then low: byte 0x3f becomes "3f", so 16 bytes give 32 characters.
  for (const auto b : bytes) {
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 0x0f]);
  }
  return id;
}

std::string request_id_for(std::string_view offered) {
  return well_formed_request_id(offered) ? std::string(offered) : new_request_id();
}

}  // namespace collections
