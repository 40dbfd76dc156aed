/*
 * Implements the "opener" plug-in. `handle` sends each command name to a method that reads one
 * string argument, checks it, and passes it to the launcher picked in `setup`: the options'
 * factory when set, otherwise the desktop launcher. That launcher reports back through a callback,
 * and `answer_with` turns the outcome into a resolve or a reject. `setup` must run before any
 * `handle` call, because `launcher_` is empty until then.
 */
#include "opener.hpp"

#include <filesystem>

#include "shell/args.hpp"
#include "shell/runtime.hpp"
#include "shell/url_glob.hpp"

namespace shell::opener {

std::string_view link_click_script();  // generated from link_click.js

namespace {

// Success resolves with null. A failure rejects with only the error's message text.
void answer_with(const Invocation& call, const result<void>& outcome) {
  if (outcome.ok()) {
    call.respond.resolve(nullptr);
  } else {
    call.respond.reject(outcome.error().message);
  }
}

class opener_plugin final : public plugin {
 public:
  explicit opener_plugin(options opts) : opts_(std::move(opts)) {}

  [[nodiscard]] std::string_view name() const override { return "opener"; }

  [[nodiscard]] std::vector<std::string> page_scripts() const override {
    // With link interception off, the plug-in adds no script to pages.
    if (!opts_.intercept_links) return {};
    return {std::string(link_click_script())};
  }

  void setup(runtime&) override {
    launcher_ = opts_.make_launcher ? opts_.make_launcher() : desktop_launcher();
  }

  bool handle(std::string_view command, Invocation& call, runtime& rt) override {
    // The comma expression answers the call, then returns true. An unknown command returns false
    // and leaves the call unanswered.
    if (command == "open_url") return open_url(call, rt), true;
    if (command == "open_path") return open_path(call), true;
    if (command == "reveal_item_in_dir") return reveal(call), true;
    return false;
  }

 private:
  void open_url(Invocation& call, runtime& rt) {
    auto url = args::get<std::string>(call.args, "open_url", "url");
    // A missing or wrongly typed "url" argument is rejected with the argument reader's own
    // message.
    if (!url) return call.respond.reject(url.error().message), void();
    const auto scope = rt.authority().global_scope("opener");
    if (!scope || !url_in_scope(*scope, *url)) {
      call.respond.reject(url_not_allowed_text(*url));
      return;
    }
    // The lambda holds its own copy of `call`, so the answer can still be sent after this method
    // has returned.
    launcher_.open_uri(*url, [call](const result<void>& r) { answer_with(call, r); });
  }

  // Catalogued for completeness; no grant of this application reaches it, and
  // no path scope exists to admit a path if one did.
  static void open_path(Invocation& call) {
    auto path = args::get<std::string>(call.args, "open_path", "path");
    if (!path) return call.respond.reject(path.error().message), void();
    call.respond.reject("Not allowed to open path " + *path);
  }

  void reveal(Invocation& call) {
    auto path = args::get<std::string>(call.args, "reveal_item_in_dir", "path");
    if (!path) return call.respond.reject(path.error().message), void();
    // A relative path such as "docs/a.txt" is refused before it reaches the file manager.
    if (!std::filesystem::path(*path).is_absolute()) {
      call.respond.reject("the path to reveal must be absolute: " + *path);
      return;
    }
    launcher_.reveal(*path, [call](const result<void>& r) { answer_with(call, r); });
  }

  options opts_;
  launcher launcher_;
};

}  // namespace

std::unique_ptr<plugin> make_plugin(options opts) {
  return std::make_unique<opener_plugin>(std::move(opts));
}

}  // namespace shell::opener
