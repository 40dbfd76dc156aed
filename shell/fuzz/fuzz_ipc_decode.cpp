// Feeds arbitrary bridge messages to the decoder, then reads arguments the way
// the commands do. Malformed input must come back as an error, never a crash
// or an exception.
#include <cstdint>
#include <string_view>

#include "shell/args.hpp"
#include "shell/ipc_message.hpp"
#include "shell/url_glob.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto message = shell::decode_ipc_message(text);
  if (!message) return 0;
  const auto& args = message->args;
  (void)shell::args::get<std::string>(args, message->cmd, "name");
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
