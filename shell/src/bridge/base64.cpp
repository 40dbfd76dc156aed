/*
 * Decodes strict standard base64. The length must be a multiple of 4 and only the standard
 * alphabet is accepted. "=" is allowed only as one or two trailing characters, and the bits under
 * padding must be zero. Any breach returns an error naming the reason. Empty input decodes to an
 * empty buffer.
 */
#include <array>
#include <cstdint>

#include "shell/ipc_message.hpp"

namespace shell {
namespace {

// Digits are 0 to 63, so 0xff cannot collide with a real digit.
constexpr std::uint8_t invalid = 0xff;

// Built at compile time; every byte outside the alphabet, "=" included, maps to invalid.
constexpr std::array<std::uint8_t, 256> make_alphabet() {
  std::array<std::uint8_t, 256> table{};
  table.fill(invalid);
  constexpr std::string_view digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < digits.size(); ++i)
    table[static_cast<unsigned char>(digits[i])] = static_cast<std::uint8_t>(i);
  return table;
}

constexpr auto alphabet = make_alphabet();

error bad_base64(std::string_view why) {
  return error{error_code::invalid_argument, "invalid base64 payload: " + std::string(why)};
}

}  // namespace

// For example, "TQ==" has digits 19 and 16 with two pads. The group's top byte is 77, which is
// emitted, and its low 16 bits are zero, so the input is accepted. "TR==" leaves 0x1000 in those
// bits and is rejected.
result<byte_buffer> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return bad_base64("length is not a multiple of 4");
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=')
    padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  byte_buffer out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t pad_here = last ? padding : 0;
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      std::uint8_t digit = 0;
      if (j < 4 - pad_here) {
        digit = alphabet[static_cast<unsigned char>(text[i + j])];
        if (digit == invalid) return bad_base64("unexpected character");
      }
      // Four 6-bit digits fill 24 bits, with padded positions adding zeros. The shifts below take
      // the bytes out, highest first.
      group = group << 6 | digit;
    }
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (pad_here < 2) out.push_back(static_cast<std::uint8_t>(group >> 8 & 0xff));
    if (pad_here < 1) out.push_back(static_cast<std::uint8_t>(group & 0xff));
    // Bits under the padding must be zero, so each byte string has exactly one encoding.
    if ((pad_here == 1 && (group & 0xff) != 0) || (pad_here == 2 && (group & 0xffff) != 0))
      return bad_base64("non-zero padding bits");
  }
  return out;
}

}  // namespace shell
