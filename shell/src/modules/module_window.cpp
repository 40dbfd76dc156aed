// The window module: what a page may read about windows and monitors, and
// the one change it is granted (the title bar's double-click maximise).
#include "module_table.hpp"
#include "shell/args.hpp"
#include "shell/runtime.hpp"

namespace shell::modules {
namespace {

using json = nlohmann::json;

json to_json(physical_size s) { return {{"width", s.width}, {"height", s.height}}; }
json to_json(physical_position p) { return {{"x", p.x}, {"y", p.y}}; }
json to_json(const monitor_info& m) {
  return {{"name", m.name},
          {"size", to_json(m.size)},
          {"position", to_json(m.position)},
          {"scaleFactor", m.scale_factor}};
}
// A missing monitor becomes JSON null rather than an error, so current_monitor can still answer
// when the window is on none.
json to_json(const std::optional<monitor_info>& m) { return m ? to_json(*m) : json(nullptr); }

// The window named by the optional `label` argument, else the calling one.
result<window*> target(runtime& rt, const Invocation& call, std::string_view command) {
  // An explicit label is looked up with find_window; without one the calling window is used. An
  // unknown name fails with not_found and is named in the message.
  auto label = args::get<std::optional<std::string>>(call.args, command, "label");
  if (!label) return std::move(label).error();
  const std::string name = label->value_or(call.window.label);
  if (window* w = rt.find_window(name)) return w;
  return result<window*>::failure(error_code::not_found, "window not found: " + name);
}

template <auto Read>
void reader(runtime& rt, Invocation& call) {
  // Read is a compile-time callable, so each table entry is a distinct function. Taking the
  // command name from the call's key makes any argument error name the command that was actually
  // invoked.
  auto w = target(rt, call, command_name(call));
  if (!w) return answer(call, w);
  call.respond.resolve(Read(**w));
}

template <bool window_flags::*Flag>
json flag(const window& w) {
  // Flag is a pointer to a bool member of window_flags, so one template serves every is_* command
  // by reading that field from the window's flags().
  return w.flags().*Flag;
}

json monitors(const window& w) {
  json list = json::array();
  for (const auto& m : w.monitors()) list.push_back(to_json(m));
  return list;
}

void get_all_windows(runtime& rt, Invocation& call) {
  json labels = json::array();
  for (const window* w : rt.windows()) labels.push_back(w->label());
  call.respond.resolve(labels);
}

void monitor_from_point(runtime& rt, Invocation& call) {
  auto w = target(rt, call, "monitor_from_point");
  // All three arguments are read before any is checked, and failures are reported in the order
  // window, x, y.
  auto x = args::get<double>(call.args, "monitor_from_point", "x");
  auto y = args::get<double>(call.args, "monitor_from_point", "y");
  if (!w) return answer(call, w);
  if (!x) return answer(call, x);
  if (!y) return answer(call, y);
  for (const auto& m : (*w)->monitors()) {
    const auto left = static_cast<double>(m.position.x);
    const auto top = static_cast<double>(m.position.y);
    // Each monitor's area is half-open: for a monitor at x 0 with width 1920, x 1920 lies outside
    // it and falls on a neighbour that starts at 1920. The first listed monitor containing the
    // point wins, and if none does the answer is null.
    const bool inside = *x >= left && *x < left + static_cast<double>(m.size.width) && *y >= top &&
                        *y < top + static_cast<double>(m.size.height);
    // The comma form resolves and then returns from this void function in a single statement.
    if (inside) return call.respond.resolve(to_json(m)), void();
  }
  call.respond.resolve(nullptr);
}

void internal_toggle_maximize(runtime& rt, Invocation& call) {
  auto w = target(rt, call, "internal_toggle_maximize");
  if (!w) return answer(call, w);
  (*w)->toggle_maximize();
  call.respond.resolve(nullptr);
}

constexpr module_command commands[] = {
    {"title", reader<[](const window& w) { return json(w.title()); }>},
    {"inner_size", reader<[](const window& w) { return to_json(w.inner_size()); }>},
    {"outer_size", reader<[](const window& w) { return to_json(w.outer_size()); }>},
    {"inner_position", reader<[](const window& w) { return to_json(w.inner_position()); }>},
    {"outer_position", reader<[](const window& w) { return to_json(w.outer_position()); }>},
    {"scale_factor", reader<[](const window& w) { return json(w.scale_factor()); }>},
    {"theme",
     reader<[](const window& w) { return json(w.theme() == theme::dark ? "dark" : "light"); }>},
    {"is_fullscreen", reader<flag<&window_flags::fullscreen>>},
    {"is_maximized", reader<flag<&window_flags::maximized>>},
    {"is_minimized", reader<flag<&window_flags::minimized>>},
    {"is_focused", reader<flag<&window_flags::focused>>},
    {"is_visible", reader<flag<&window_flags::visible>>},
    {"is_decorated", reader<flag<&window_flags::decorated>>},
    {"is_resizable", reader<flag<&window_flags::resizable>>},
    {"is_maximizable", reader<flag<&window_flags::maximizable>>},
    {"is_minimizable", reader<flag<&window_flags::minimizable>>},
    {"is_closable", reader<flag<&window_flags::closable>>},
    {"is_always_on_top", reader<flag<&window_flags::always_on_top>>},
    {"is_enabled", reader<flag<&window_flags::enabled>>},
    {"available_monitors", reader<monitors>},
    {"current_monitor", reader<[](const window& w) { return to_json(w.current_monitor()); }>},
    // GDK has no notion of a primary display on every backend; the first one
    // it lists is the one the desktop puts first.
    {"primary_monitor", reader<[](const window& w) {
       // An empty monitor list answers null rather than an error.
       const auto all = w.monitors();
       return all.empty() ? json(nullptr) : to_json(all.front());
     }>},
    {"get_all_windows", get_all_windows},
    {"monitor_from_point", monitor_from_point},
    {"internal_toggle_maximize", internal_toggle_maximize},
};

}  // namespace

std::span<const module_command> window_commands() { return commands; }

}  // namespace shell::modules
