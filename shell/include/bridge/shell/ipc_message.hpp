// One message a page posts through the command bridge.
//
// Wire format (a JSON text):
//   {"id": <non-negative integer>, "cmd": "<command>", "args": <any JSON>}
//   {"id": <non-negative integer>, "cmd": "<command>", "bytes": "<base64 of a raw payload>"}
// "args" may be omitted (an empty object is assumed); "args" and "bytes" exclude each other;
// any other member is an error. "id" is the page's own call number, echoed in the answer.
// A string value with a lone UTF-16 surrogate escape (JSON.stringify writes one
// for a JavaScript string such as "\ud800") is kept as a marked value that every
// string read refuses (payload.hpp); in a key it becomes U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/payload.hpp"
#include "shell/result.hpp"

namespace shell {

/// Messages above this size are refused before parsing (16 MiB).
inline constexpr std::size_t max_ipc_message_size = std::size_t{16} << 20;

/// A decoded bridge message.
struct ipc_message {
  std::uint64_t id = 0;
  std::string cmd;
  payload args;
};

/// Decodes one message. Strict: every malformed input gives an `invalid_argument`
/// error with a short reason; nothing throws.
result<ipc_message> decode_ipc_message(std::string_view text);

/// Decodes standard Base64 (RFC 4648, "=" padding required, no whitespace);
/// nullopt-like error on any other input.
result<byte_buffer> decode_base64(std::string_view text);

}  // namespace shell
