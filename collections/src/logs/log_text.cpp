#include "logs/log_text.hpp"

#include <utility>

namespace collections {
namespace {

// Code points that show nothing, or that change how the text around them is
// shown: controls (C0, DEL, C1), format characters (the bidirectional controls
// U+061C, U+200E, U+200F, U+202A..U+202E and U+2066..U+2069 among them), line
// and paragraph separators, every space but the ASCII one (which could pass
// for the gap between two fields), letters that render blank, and
// noncharacters.
constexpr std::pair<char32_t, char32_t> kHidden[] = {
    {0x0000, 0x001f},   {0x007f, 0x00a0},   {0x00ad, 0x00ad},   {0x0600, 0x0605},
    {0x061c, 0x061c},   {0x06dd, 0x06dd},   {0x070f, 0x070f},   {0x0890, 0x0891},
    {0x08e2, 0x08e2},   {0x115f, 0x1160},   {0x1680, 0x1680},   {0x180e, 0x180e},
    {0x2000, 0x200f},   {0x2028, 0x202f},   {0x205f, 0x206f},   {0x3000, 0x3000},
    {0x3164, 0x3164},   {0xfdd0, 0xfdef},   {0xfeff, 0xfeff},   {0xffa0, 0xffa0},
    {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f},
    {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001}, {0xe0020, 0xe007f},
};

bool hidden(char32_t c) {
  if ((c & 0xfffe) == 0xfffe) return true;  // U+FFFE, U+FFFF and their kin in every plane
  for (const auto& [first, last] : kHidden) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

// The length of the well-formed UTF-8 sequence that text begins with, 0 when
// it begins with none (Unicode's table of well-formed byte sequences: no
// overlong forms, no surrogates, nothing beyond U+10FFFF), and its code point.
std::pair<std::size_t, char32_t> decode_utf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;  // the bounds of the second byte
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fU;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fU;
    low = lead == 0xe0 ? 0xa0 : low;
    high = lead == 0xed ? 0x9f : high;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07U;
    low = lead == 0xf0 ? 0x90 : low;
    high = lead == 0xf4 ? 0x8f : high;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xbf)) return {0, 0};
    code = (code << 6) | (byte & 0x3fU);
  }
  return {length, code};
}

enum class Spaces { escape, keep };

void append_escaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
  }
}

bool plain_ascii(unsigned char byte, Spaces spaces) {
  return byte > 0x20 ? byte < 0x7f : byte == 0x20 && spaces == Spaces::keep;
}

// Copies text, writing as %XX every byte of what is not printable UTF-8, so
// that nothing in it can end the line, forge a field or reorder the display.
// Runs of printable ASCII, all that the desk ever sends, are copied whole.
void append_loggable(std::string& out, std::string_view text, Spaces spaces) {
  out.reserve(out.size() + text.size());
  while (!text.empty()) {
    std::size_t run = 0;
    while (run < text.size() && plain_ascii(static_cast<unsigned char>(text[run]), spaces)) ++run;
    out.append(text.substr(0, run));
    text.remove_prefix(run);
    if (text.empty()) break;
    const auto [length, code] = decode_utf8(text);
    const auto take = length == 0 ? 1 : length;
    if (length == 0 || code < 0x80 || hidden(code)) {
      append_escaped(out, text.substr(0, take));
    } else {
      out.append(text.substr(0, take));
    }
    text.remove_prefix(take);
  }
}

}  // namespace

std::string loggable_path(std::string_view target) {
  std::string out;
  append_loggable(out, target.substr(0, target.find('?')), Spaces::escape);
  return out;
}

std::string loggable_text(std::string_view text) {
  std::string out;
  append_loggable(out, text, Spaces::keep);
  return out;
}

}  // namespace collections
