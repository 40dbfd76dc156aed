// The webview module: what a page may read about the web views.
#include "module_table.hpp"
#include "shell/args.hpp"
#include "shell/runtime.hpp"

namespace shell::modules {
namespace {

using json = nlohmann::json;

// Each window holds exactly one web view, so a web view is found through its window.
result<window*> webview_of(runtime& rt, const Invocation& call, std::string_view command) {
  // The label defaults to the caller's own web view. Windows are scanned in the runtime's order
  // and the first whose web view label matches is used; an unknown label becomes a not_found
  // failure that names it.
  auto label = args::get<std::optional<std::string>>(call.args, command, "label");
  if (!label) return std::move(label).error();
  const std::string name = label->value_or(call.window.webview);
  for (window* w : rt.windows()) {
    if (w->webview_label() == name) return w;
  }
  return result<window*>::failure(error_code::not_found, "webview not found: " + name);
}

void get_all_webviews(runtime& rt, Invocation& call) {
  json list = json::array();
  for (const window* w : rt.windows()) {
    // Each entry pairs a web view label with the label of the window that holds it.
    list.push_back({{"label", w->webview_label()}, {"windowLabel", w->label()}});
  }
  call.respond.resolve(list);
}

void webview_position(runtime& rt, Invocation& call) {
  auto w = webview_of(rt, call, "webview_position");
  if (!w) return answer(call, w);
  const auto p = (*w)->webview_position();
  // The answer is an object with x and y, taken directly from the window's webview_position.
  call.respond.resolve({{"x", p.x}, {"y", p.y}});
}

void webview_size(runtime& rt, Invocation& call) {
  auto w = webview_of(rt, call, "webview_size");
  if (!w) return answer(call, w);
  const auto s = (*w)->webview_size();
  call.respond.resolve({{"width", s.width}, {"height", s.height}});
}

constexpr module_command commands[] = {
    {"get_all_webviews", get_all_webviews},
    {"webview_position", webview_position},
    {"webview_size", webview_size},
};

}  // namespace

std::span<const module_command> webview_commands() { return commands; }

}  // namespace shell::modules
