#include "shell/ipc_message.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "lone_surrogates.hpp"

namespace shell {
namespace {

// Deeper nesting than any real argument object; refusing it before parsing
// keeps a hostile page from making the parser build millions of nested values.
constexpr int max_nesting = 128;

error invalid(std::string why) {
  return error{error_code::invalid_argument, "invalid IPC message: " + std::move(why)};
}

// Brackets inside strings do not count; escapes are skipped. The parser
// checks everything else.
bool nesting_within_limit(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_nesting) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Parses the text once its lone surrogates are repaired, turning each string
// value that held one into the marked value (keys keep the U+FFFD). The
// parser's callback sees keys and string values in text order, the order in
// which the repair counted them.
nlohmann::json parse_repaired(const surrogate_repair& repair) {
  std::size_t ordinal = 0;
  auto next_tainted = repair.tainted.begin();
  auto mark = [&](int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    const bool is_key = event == nlohmann::json::parse_event_t::key;
    if (!is_key && !(event == nlohmann::json::parse_event_t::value && parsed.is_string()))
      return true;
    const bool tainted = next_tainted != repair.tainted.end() && *next_tainted == ordinal;
    if (tainted) ++next_tainted;
    ++ordinal;
    if (tainted && !is_key) parsed = lone_surrogate_string(parsed.get_ref<const std::string&>());
    return true;
  };
  return nlohmann::json::parse(repair.text, mark, /*allow_exceptions=*/false);
}

// The shape the page's bridge writes: {"id":<digits>,"cmd":"<ASCII, no
// escapes>"} with an optional ,"args":<value> before the closing brace. Gives
// nullopt for anything else (bytes, spaces, another member order, escapes,
// a lone surrogate, arguments that do not parse), which the tree then reads,
// so every text ends with the tree's answer whichever way it went.
std::optional<ipc_message> decode_bridge_shape(std::string_view text) {
  constexpr std::string_view id_key = R"({"id":)";
  constexpr std::string_view cmd_key = R"(,"cmd":")";
  constexpr std::string_view args_key = R"(,"args":)";
  if (!text.starts_with(id_key) || !text.ends_with('}')) return std::nullopt;
  std::size_t at = id_key.size();

  // The id: digits without a leading zero, within 64 bits.
  const std::size_t digits_from = at;
  std::uint64_t id = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    const auto digit = static_cast<std::uint64_t>(text[at] - '0');
    if (id > (UINT64_MAX - digit) / 10) return std::nullopt;
    id = id * 10 + digit;
    ++at;
  }
  const std::size_t digits = at - digits_from;
  if (digits == 0 || (digits > 1 && text[digits_from] == '0')) return std::nullopt;

  // The command: printable ASCII up to the closing quote.
  if (text.substr(at, cmd_key.size()) != cmd_key) return std::nullopt;
  at += cmd_key.size();
  const std::size_t cmd_from = at;
  while (at < text.size() && text[at] != '"') {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c >= 0x7f || c == '\\') return std::nullopt;
    ++at;
  }
  if (at == text.size()) return std::nullopt;
  ipc_message message;
  message.id = id;
  message.cmd.assign(text.substr(cmd_from, at - cmd_from));
  ++at;

  const std::string_view rest = text.substr(at, text.size() - 1 - at);
  if (rest.empty()) return message;
  if (!rest.starts_with(args_key)) return std::nullopt;
  const std::string_view args = rest.substr(args_key.size());
  // A \u escape may be half of a surrogate pair; the tree repairs those. A
  // NUL byte ends the JSON reader's input, which would hide what follows it.
  if (args.find("\\u") != std::string_view::npos) return std::nullopt;
  if (args.find('\0') != std::string_view::npos) return std::nullopt;
  auto value = nlohmann::json::parse(args, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  message.args = payload(std::move(value));
  return message;
}

}  // namespace

std::optional<relayed_message> split_relayed(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  return relayed_message{text.substr(0, newline), text.substr(newline + 1)};
}

std::string answer_text(bool ok, const nlohmann::json& value) {
  std::string text = ok ? R"({"ok":true,"value":)" : R"({"error":)";
  text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += ok ? "}" : R"(,"ok":false})";
  return text;
}

result<ipc_message> decode_ipc_message(std::string_view text) {
  if (text.size() > max_ipc_message_size) return invalid("larger than 16 MiB");
  if (!nesting_within_limit(text)) return invalid("nested too deeply");
  if (auto message = decode_bridge_shape(text)) return std::move(*message);
  return decode_ipc_message_tree(text);
}

result<ipc_message> decode_ipc_message_tree(std::string_view text) {
  if (text.size() > max_ipc_message_size) return invalid("larger than 16 MiB");
  if (!nesting_within_limit(text)) return invalid("nested too deeply");
  const surrogate_repair repair = find_lone_surrogates(text);
  auto json = repair.tainted.empty()
                  ? nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false)
                  : parse_repaired(repair);
  if (json.is_discarded()) return invalid("not JSON");
  if (!json.is_object()) return invalid("not a JSON object");

  ipc_message message;
  bool has_id = false;
  bool has_cmd = false;
  bool has_args = false;
  bool has_bytes = false;
  for (auto& [name, value] : json.items()) {
    if (name == "id") {
      if (!value.is_number_unsigned()) return invalid("`id` must be a non-negative integer");
      message.id = value.get<std::uint64_t>();
      has_id = true;
    } else if (name == "cmd") {
      if (!value.is_string()) return invalid("`cmd` must be a string");
      message.cmd = value.get<std::string>();
      has_cmd = true;
    } else if (name == "args") {
      message.args = payload(std::move(value));
      has_args = true;
    } else if (name == "bytes") {
      if (!value.is_string()) return invalid("`bytes` must be a base64 string");
      auto bytes = decode_base64(value.get_ref<const std::string&>());
      if (!bytes) return invalid(bytes.error().message);
      message.args = payload(std::move(bytes).value());
      has_bytes = true;
    } else {
      // A page chooses the name; keep the error short whatever it sent, and cut
      // between characters so the text stays valid UTF-8 for the JSON answer.
      std::size_t shown = std::min<std::size_t>(name.size(), 40);
      while (shown > 0 && shown < name.size() &&
             (static_cast<unsigned char>(name[shown]) & 0xc0) == 0x80)
        --shown;
      return invalid("unexpected member `" + name.substr(0, shown) +
                     (shown < name.size() ? "…" : "") + "`");
    }
  }
  if (!has_id) return invalid("missing `id`");
  if (!has_cmd) return invalid("missing `cmd`");
  if (has_args && has_bytes) return invalid("`args` and `bytes` exclude each other");
  return message;
}

}  // namespace shell
