// The hop bench: a bare window whose page times request/answer pairs between
// its own script world and an isolated one (hop-relay.js), by the bridge's
// former transport and its current one, each pair answered at once inside
// the isolated world: the page-side cost of a bridge call without the native
// round trip. Prints the page's lines; the line "DONE" ends the process.
#include "bare_webview.hpp"
#include "bridge_bench_io.hpp"

namespace bridge_hop {
shell::EmbeddedAssetTable page_assets();  // generated from hop-page/
}

namespace {

const shell::EmbeddedAssetTable& assets() {
  static const shell::EmbeddedAssetTable table = bridge_hop::page_assets();
  return table;
}

gboolean on_report(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer) {
  char* text = jsc_value_to_string(value);
  const std::string line = text ? text : "";
  g_free(text);
  bridge_bench::print(line);
  JSCValue* empty = jsc_value_new_string(jsc_value_get_context(value), "");
  webkit_script_message_reply_return_value(reply, empty);
  g_object_unref(empty);
  return TRUE;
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
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "report",
                                                                         nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::report", G_CALLBACK(on_report),
                   nullptr);
}

}  // namespace

int main() { return bare_webview::run({.assets = &assets(), .prepare = prepare}); }
