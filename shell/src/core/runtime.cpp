/*
 * The runtime links configuration, windows, command routing and events. create_windows asks the
 * backend for each configured window. receive turns a bridge message into an Invocation, and route
 * passes it to the application handler or, after a permission check, to a core module or a
 * plug-in. Every path answers through the invocation's responder. listen records listeners per
 * window and event, and emit runs each matching listener's delivery script in its window. Closing
 * the last window ends the loop.
 */
#include "shell/runtime.hpp"

#include <algorithm>

#include "platform.hpp"
#include "shell/asset_server.hpp"
#include "shell/ipc_message.hpp"

namespace shell {

// authority_ is built from the moved-in context_, not from the moved-from parameter.
runtime::runtime(AppContext context, std::vector<std::unique_ptr<plugin>> plugins,
                 CommandHandler handler, platform& backend, core_modules modules, logger& log)
    : context_(std::move(context)),
      authority_(context_.catalogue, context_.permissions),
      plugins_(std::move(plugins)),
      handler_(std::move(handler)),
      backend_(backend),
      modules_(modules),
      log_(log) {
  // Plug-ins are set up in the given order, before any window exists.
  for (const auto& p : plugins_) p->setup(*this);
}

runtime::~runtime() = default;

result<void> runtime::create_windows() {
  for (const WindowSettings& settings : context_.config.windows) {
    if (!settings.create) continue;
    // A duplicate label fails the whole call, but windows made earlier in the loop stay
    // registered.
    if (windows_.contains(settings.label)) {
      return result<void>::failure(error_code::invalid_argument,
                                   "a window with label `" + settings.label + "` already exists");
    }
    auto made = backend_.create_window(settings, context_.defaultWindowIcon);
    if (!made) return std::move(made).error();
    windows_.emplace(settings.label, std::move(made).value());
  }
  return {};
}

window* runtime::find_window(std::string_view label) const {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<window*> runtime::windows() const {
  std::vector<window*> all;
  for (const auto& [label, w] : windows_) all.push_back(w.get());
  return all;
}

void runtime::window_closed(std::string_view label) {
  const auto found = windows_.find(label);
  if (found == windows_.end()) return;
  // Listeners bound to the closing window are dropped along with it.
  std::erase_if(listeners_, [&](const event_listener& l) { return l.window == label; });
  windows_.erase(found);
  // An unknown label changes nothing; removing the last window quits with status 0.
  if (windows_.empty()) exit(0);
}

void runtime::exit(int status) { backend_.quit(status); }

response runtime::serve(const request& req) const {
  return serve_asset(context_.assets, req, app_origin, log_);
}

void runtime::receive(window& from, std::string_view origin, std::string_view message,
                      responder::sink answer) {
  auto decoded = decode_ipc_message(message);
  if (!decoded) {
    // A message that cannot be decoded is rejected at once; its responder has no command name.
    responder(std::string(), std::move(answer)).reject(decoded.error().message);
    return;
  }
  Invocation call;
  call.command = std::move(decoded->cmd);
  call.args = std::move(decoded->args);
  // If every copy of this responder is dropped unanswered, the page is rejected with "Command
  // <name> finished without an answer".
  call.respond = responder(call.command, std::move(answer));
  call.window.label = from.label();
  call.window.webview = from.webview_label();
  // Only the shell's own origin is local; opaque origins ("null") and every
  // other origin are remote.
  call.window.origin = std::string(origin);
  // Only an exact match with app_origin counts as local.
  call.window.local = origin == app_origin;
  route(std::move(call));
}

void runtime::route(Invocation call) {
  constexpr std::string_view prefix = "plugin:";
  // This copy shares its answer slot with call.respond, so it can still answer after `call` is
  // moved away; only the first answer reaches the page.
  const responder fallback = call.respond;
  if (!call.command.starts_with(prefix)) {
    // The application's own commands carry no permissions: only local pages reach them.
    if (!call.window.local) {
      fallback.reject(not_allowed_text(call.command));
      return;
    }
    const std::string name = call.command;
    // The name is copied first because `call` is moved into the handler; a handler that returns
    // false has not taken the call.
    if (!handler_ || !handler_(std::move(call))) fallback.reject("Command " + name + " not found");
    return;
  }
  // Plug-in commands need a grant for this caller; the refusal text goes to the page as it is.
  auto grants = authority_.check(call.command,
                                 caller{call.window.label, call.window.webview, call.window.local});
  if (!grants) {
    fallback.reject(grants.error().message);
    return;
  }
  call.grants = std::move(grants).value();
  // "plugin:fs|read" gives module "fs" and command "read". "plugin:fs", with no '|', is tried by
  // no module or plug-in and ends as not found.
  const std::string_view rest = std::string_view(call.command).substr(prefix.size());
  const std::size_t bar = rest.find('|');
  const std::string_view module = rest.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
  // Core modules take precedence over plug-ins with the same name; `has` may be unset, and then
  // only plug-ins are tried.
  if (bar != std::string_view::npos && modules_.has && modules_.has(module)) {
    modules_.run(*this, module, command, call);
    return;
  }
  for (const auto& p : plugins_) {
    // The first plug-in with this name that accepts the command takes it; the rest are skipped.
    if (bar != std::string_view::npos && p->name() == module && p->handle(command, call, *this)) {
      return;
    }
  }
  fallback.reject("Command " + call.command + " not found");
}

std::vector<std::string> runtime::page_scripts() const {
  std::vector<std::string> scripts;
  for (const auto& p : plugins_) {
    for (auto& s : p->page_scripts()) scripts.push_back(std::move(s));
  }
  return scripts;
}

std::uint64_t runtime::listen(std::string event, std::string window, std::uint64_t handler) {
  // Ids increase with each call and are never handed out again.
  const std::uint64_t id = next_listener_id_++;
  listeners_.push_back({std::move(event), std::move(window), handler, id});
  return id;
}

bool runtime::unlisten(std::string_view event, std::uint64_t id) {
  // Both the id and the event must match; returns whether anything was removed.
  return std::erase_if(listeners_,
                       [&](const event_listener& l) { return l.id == id && l.event == event; }) > 0;
}

std::size_t runtime::emit(std::string_view event, const nlohmann::json& payload,
                          std::optional<std::string_view> target) {
  std::size_t reached = 0;
  for (const event_listener& l : listeners_) {
    // With a target, only listeners bound to that window label are reached.
    if (l.event != event || (target && l.window != *target)) continue;
    window* w = find_window(l.window);
    if (!w) continue;
    const nlohmann::json delivered = {{"event", l.event}, {"id", l.id}, {"payload", payload}};
    // ASCII-only JSON is a valid script expression in every engine.
    const std::string script =
        "window.__ZUVO_INTERNALS__.deliver(" + std::to_string(l.handler) + "," +
        delivered.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + ")";
    // Only successful evaluations are counted.
    if (w->evaluate(script)) ++reached;
  }
  return reached;
}

std::optional<std::string> runtime::user_directory(std::string_view kind) const {
  return backend_.user_directory(kind);
}

}  // namespace shell
