// Feeds arbitrary bridge messages to the decoder, then reads arguments the way
// the commands do. Malformed input must come back as an error, never a crash
// or an exception, and whatever is read back is valid UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/args.hpp"
#include "shell/ipc_message.hpp"
#include "shell/url_glob.hpp"
#include "utf8.hpp"

namespace {

std::string encode_base64(const shell::byte_buffer& bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? bytes[i + k] : 0);
    for (std::size_t k = 0; k < 4; ++k)
      out.push_back(k <= n ? digits[group >> (18 - 6 * k) & 0x3f] : '=');
  }
  return out;
}

// Whether two decodings of one text agree: the same message, or the same error.
bool agree(const shell::result<shell::ipc_message>& a, const shell::result<shell::ipc_message>& b) {
  if (a.ok() != b.ok()) return false;
  if (!a) return a.error().message == b.error().message;
  return a->id == b->id && a->cmd == b->cmd && a->args == b->args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Each byte string has exactly one accepted encoding: decoding then encoding
  // gives back the input.
  if (auto bytes = shell::decode_base64(text); bytes && encode_base64(*bytes) != text) std::abort();
  // Every error text goes back to the page inside a JSON answer, so it must be valid UTF-8.
  auto message = shell::decode_ipc_message(text);
  // The one-pass reading of the bridge's own shape decides as the full tree does.
  if (!agree(message, shell::decode_ipc_message_tree(text))) std::abort();
  if (!message) {
    if (!shell_fuzz::is_valid_utf8(message.error().message)) std::abort();
    return 0;
  }
  // Every text handed on is valid UTF-8: a string the page sent with a lone
  // surrogate is refused when read, never passed on altered or ill-formed.
  if (!shell_fuzz::is_valid_utf8(message->cmd)) std::abort();
  const auto& args = message->args;
  if (auto name = shell::args::get<std::string>(args, message->cmd, "name");
      name ? !shell_fuzz::is_valid_utf8(*name) : !shell_fuzz::is_valid_utf8(name.error().message))
    std::abort();
  // A value taken whole holds no marked string and writes out as JSON text (the
  // strict dump throws on ill-formed UTF-8, which the fuzzer reports).
  if (auto whole = shell::args::get<nlohmann::json>(args, message->cmd, "payload")) {
    if (shell::find_lone_surrogate_string(*whole) != nullptr) std::abort();
    (void)whole->dump();
  }
  (void)shell::args::get<std::optional<std::string>>(args, message->cmd, "url");
  (void)shell::args::get<bool>(args, message->cmd, "flag");
  (void)shell::args::get<std::int64_t>(args, message->cmd, "x");
  (void)shell::args::get<std::uint64_t>(args, message->cmd, "rid");
  (void)shell::args::get<double>(args, message->cmd, "scale");
  // The command text also drives the glob used for scopes and window labels.
  (void)shell::glob_match(message->cmd, "plugin:opener|open_url");
  if (auto url = shell::args::get<std::string>(args, message->cmd, "url"))
    (void)shell::glob_match("https://*", *url);
  return 0;
}
