#include <cstdint>
#include <string>

#include "shell/asset_server.hpp"

namespace shell {
namespace {

constexpr std::string_view replacement = "\xef\xbf\xbd";  // U+FFFD

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The allowed range of the second byte after a lead byte; later continuation
// bytes are always 80..BF (Unicode, table 3-7 "Well-Formed UTF-8 Byte Sequences").
struct lead_info {
  int length;
  std::uint8_t second_lo;
  std::uint8_t second_hi;
};

lead_info classify(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xc2 && lead <= 0xdf) return {2, 0x80, 0xbf};
  if (lead == 0xe0) return {3, 0xa0, 0xbf};
  if (lead == 0xed) return {3, 0x80, 0x9f};
  if (lead >= 0xe1 && lead <= 0xef) return {3, 0x80, 0xbf};
  if (lead == 0xf0) return {4, 0x90, 0xbf};
  if (lead >= 0xf1 && lead <= 0xf3) return {4, 0x80, 0xbf};
  if (lead == 0xf4) return {4, 0x80, 0x8f};
  return {0, 0, 0};
}

// Copies valid UTF-8 and puts one U+FFFD in place of each maximal invalid
// subpart, the practice the Unicode standard recommends and browsers follow.
std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    const lead_info info = classify(lead);
    if (info.length == 1) {
      out.push_back(bytes[i++]);
      continue;
    }
    if (info.length == 0) {
      out.append(replacement);
      ++i;
      continue;
    }
    std::size_t taken = 1;
    while (taken < static_cast<std::size_t>(info.length) && i + taken < bytes.size()) {
      const auto b = static_cast<std::uint8_t>(bytes[i + taken]);
      const bool fits =
          taken == 1 ? (b >= info.second_lo && b <= info.second_hi) : (b >= 0x80 && b <= 0xbf);
      if (!fits) break;
      ++taken;
    }
    if (taken == static_cast<std::size_t>(info.length))
      out.append(bytes.substr(i, taken));
    else
      out.append(replacement);
    i += taken;
  }
  return out;
}

}  // namespace

std::string percent_decode_utf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      // A "%" without two hex digits stays as it is, as browsers decode it.
      bytes.push_back(text[i]);
    }
  }
  return to_valid_utf8(bytes);
}

}  // namespace shell
