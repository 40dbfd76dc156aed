/*
 * Holds a window's labels and wraps the backend's _impl hooks with checks shared by every backend.
 */
#include "shell/window.hpp"

namespace shell {

window::window(std::string label, std::string webview_label)
    : label_(std::move(label)), webview_label_(std::move(webview_label)) {}

result<void> window::evaluate(std::string_view script) {
  if (script.empty()) return result<void>::failure(error_code::invalid_argument, "empty script");
  evaluate_impl(script);
  return {};
}

void window::toggle_maximize() {
  const window_flags now = flags();
  // A window that cannot maximize or resize is left unchanged.
  if (!now.maximizable || !now.resizable) return;
  set_maximized_impl(!now.maximized);
}

}  // namespace shell
