// The event module: pages listen for named events and emit them to each other.
#include <algorithm>

#include "module_table.hpp"
#include "shell/args.hpp"
#include "shell/runtime.hpp"

namespace shell::modules {
namespace {

// Event names are plain words so that they can never be mistaken for markup
// or paths when they travel back into pages: letters, digits, "-", "/", ":" and "_".
result<std::string> event_name(const Invocation& call, std::string_view command) {
  // A missing or mistyped event is passed back unchanged as the error; only a string that is
  // present is then checked character by character.
  auto event = args::get<std::string>(call.args, command, "event");
  if (!event) return event;
  // An empty name fails too. For example "app:ready" and "file/saved_2" pass, while "a b" fails on
  // its space and any non-ASCII byte fails as well.
  const bool ok = !event->empty() && std::ranges::all_of(*event, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
  if (!ok) {
    return result<std::string>::failure(
        error_code::invalid_argument,
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  return event;
}

void listen(runtime& rt, Invocation& call) {
  auto event = event_name(call, "listen");
  auto handler = args::get<std::uint64_t>(call.args, "listen", "handler");
  // Both arguments are read before either is checked, so a call missing both reports the event
  // problem first; whatever rt.listen returns, for this window's label, is the answer.
  if (!event) return answer(call, event);
  if (!handler) return answer(call, handler);
  call.respond.resolve(rt.listen(*event, call.window.label, *handler));
}

void unlisten(runtime& rt, Invocation& call) {
  auto event = event_name(call, "unlisten");
  auto id = args::get<std::uint64_t>(call.args, "unlisten", "eventId");
  // As in listen, an event problem is reported before an eventId problem.
  if (!event) return answer(call, event);
  if (!id) return answer(call, id);
  rt.unlisten(*event, *id);
  call.respond.resolve(nullptr);
}

// Shared by emit and emit_to. Only emit_to requires a "target" label; emit passes an empty target
// to rt.emit.
void emit_with(runtime& rt, Invocation& call, std::string_view command, bool targeted) {
  auto event = event_name(call, command);
  if (!event) return answer(call, event);
  // The payload may be absent, and it then travels as JSON null.
  auto payload = args::get<std::optional<nlohmann::json>>(call.args, command, "payload");
  if (!payload) return answer(call, payload);
  std::optional<std::string> target;
  if (targeted) {
    auto label = args::get<std::string>(call.args, command, "target");
    if (!label) return answer(call, label);
    target = *label;
  }
  rt.emit(*event, payload->value_or(nullptr), target);
  call.respond.resolve(nullptr);
}

void emit(runtime& rt, Invocation& call) { emit_with(rt, call, "emit", false); }
void emit_to(runtime& rt, Invocation& call) { emit_with(rt, call, "emit_to", true); }

// run matches these names against the command part of the call's key.
constexpr module_command commands[] = {
    {"listen", listen},
    {"unlisten", unlisten},
    {"emit", emit},
    {"emit_to", emit_to},
};

}  // namespace

std::span<const module_command> event_commands() { return commands; }

}  // namespace shell::modules
