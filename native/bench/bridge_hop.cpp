// The hop bench: a bare window whose page times request/answer pairs between
// its own script world and an isolated one (hop-relay.js), by the bridge's
// former transport and its current one, each pair answered at once inside
// the isolated world: the page-side cost of a bridge call without the native
// round trip. Prints the page's lines; the line "DONE" ends the process.
#include "bare_webview.hpp"
#include "script_messages.hpp"

namespace bridge_hop {
shell::EmbeddedAssetTable page_assets();  // generated from hop-page/
}

namespace {

const shell::EmbeddedAssetTable& assets() {
  static const shell::EmbeddedAssetTable table = bridge_hop::page_assets();
  return table;
}

// The isolated world's end, at document start, and the page's report handler.
void prepare(WebKitUserContentManager* manager) {
  std::string relay;
  if (auto bytes = assets().get("/hop-relay.js")) relay.assign(bytes->begin(), bytes->end());
  WebKitUserScript* script = webkit_user_script_new_for_world(
      relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, "hop-relay", nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  bench_messages::add_handler(manager, "report", G_CALLBACK(bench_messages::on_report));
}

}  // namespace

int main() { return bare_webview::run({.assets = &assets(), .prepare = prepare}); }
