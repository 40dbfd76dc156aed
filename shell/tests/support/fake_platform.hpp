// A platform and window without a toolkit, for testing the runtime's routing
// and command modules: fixed window state, and every script a page would run recorded.
#pragma once

#include <string>
#include <vector>

#include "platform.hpp"
#include "shell/runtime.hpp"

namespace runtime_test {

// Every query answers with fixed values, and both of the base window's names are set to the
// settings label.
class fake_window final : public shell::window {
 public:
  explicit fake_window(const shell::WindowSettings& s)
      : window(s.label, s.label), title_(s.title) {}
  // Each script that evaluate_impl receives is appended here in order, which lets tests read what
  // the runtime ran.
  std::vector<std::string> scripts;
  // Counts close_impl calls.
  int closes = 0;

 protected:
  std::string title_impl() const override { return title_; }
  shell::physical_size inner_size_impl() const override { return {1280, 860}; }
  // The outer size is 37 pixels taller than the inner size, which matches the 37-pixel gap between
  // the outer and inner y positions.
  shell::physical_size outer_size_impl() const override { return {1280, 897}; }
  shell::physical_position inner_position_impl() const override { return {10, 47}; }
  shell::physical_position outer_position_impl() const override { return {10, 10}; }
  double scale_factor_impl() const override { return 1.0; }
  shell::theme theme_impl() const override { return shell::theme::light; }
  shell::window_flags flags_impl() const override {
    shell::window_flags f;
    f.visible = f.decorated = f.resizable = f.maximizable = f.minimizable = f.closable = true;
    f.enabled = true;
    return f;
  }
  std::vector<shell::monitor_info> monitors_impl() const override {
    // Virtual-2 sits directly to the right of Virtual-1, starting at x 1600, and has a scale
    // factor of 2.
    return {{"Virtual-1", {1600, 1000}, {0, 0}, 1.0}, {"Virtual-2", {800, 600}, {1600, 0}, 2.0}};
  }
  std::optional<shell::monitor_info> current_monitor_impl() const override {
    // The current monitor is always the first one.
    return monitors_impl().front();
  }
  shell::physical_position webview_position_impl() const override { return {0, 24}; }
  // The webview starts 24 pixels down, so its height is 860 − 24 = 836.
  shell::physical_size webview_size_impl() const override { return {1280, 836}; }
  void evaluate_impl(std::string_view script) override { scripts.emplace_back(script); }
  void close_impl() override { ++closes; }
  void set_fullscreen_impl(bool) override {}
  void minimize_impl() override {}
  void set_maximized_impl(bool) override {}
  void edit_impl(shell::edit_command) override {}

 private:
  std::string title_;
};

class fake_platform final : public shell::platform {
 public:
  // Stays at -1 until quit is called.
  int quit_status = -1;
  // Non-owning pointers to each window created, in creation order.
  std::vector<fake_window*> made;

  shell::result<void> init(shell::runtime&, std::optional<shell::menu_bar>) override { return {}; }
  int run(std::function<void()> on_ready) override {
    // Calls on_ready at once and returns 0, without running any event loop.
    on_ready();
    return 0;
  }
  void quit(int status) override { quit_status = status; }
  shell::result<std::unique_ptr<shell::window>> create_window(
      const shell::WindowSettings& s, const std::optional<shell::Icon>&) override {
    auto w = std::make_unique<fake_window>(s);
    made.push_back(w.get());
    return std::unique_ptr<shell::window>(std::move(w));
  }
  std::optional<std::string> user_directory(std::string_view kind) const override {
    // Only "home" resolves; every other kind gives no directory.
    if (kind == "home") return "/home/agent";
    return std::nullopt;
  }
};

}  // namespace runtime_test
