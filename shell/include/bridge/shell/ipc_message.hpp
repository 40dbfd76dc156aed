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
#include <nlohmann/json.hpp>
#include <optional>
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
/// error with a short reason; nothing throws. The shape the page's bridge
/// writes ({"id":…,"cmd":"…","args":…} without spaces) is read in one pass
/// that parses only the arguments; any other text takes the general way.
result<ipc_message> decode_ipc_message(std::string_view text);

/// The general way: the whole text parsed into one JSON tree, then checked
/// member by member. Gives what decode_ipc_message gives for every text.
result<ipc_message> decode_ipc_message_tree(std::string_view text);

/// The relay's text split into the sending document's origin, which the relay
/// writes first from the engine's own record, and the page's message: what
/// follows the first line break, line breaks and all. nullopt without one.
struct relayed_message {
  std::string_view origin;
  std::string_view message;
};
std::optional<relayed_message> split_relayed(std::string_view text);

/// The text of the one answer to a call, as the page's bridge reads it:
/// {"ok":true,"value":…} or {"error":…,"ok":false}. Written out directly
/// around the value; text that is not valid UTF-8 is replaced, so the answer
/// is always well-formed.
std::string answer_text(bool ok, const nlohmann::json& value);

/// Decodes standard Base64 (RFC 4648, "=" padding required, no whitespace);
/// nullopt-like error on any other input.
result<byte_buffer> decode_base64(std::string_view text);

}  // namespace shell
