// The floor of the bridge bench: a bare window whose page posts each call
// straight to a WebKit script message handler with reply, which the native
// side answers at once with a fixed text as long as the desk's answer to
// `greet`. No decoding, routing, permission check or responder: what is left
// is WebKit's own round trip between the web process and this one.
#include "bare_webview.hpp"
#include "bridge_bench_io.hpp"
#include "script_messages.hpp"

namespace bridge_floor {
shell::EmbeddedAssetTable page_assets();  // generated from bridge-page/
}

namespace {

using bench_messages::add_handler;
using bench_messages::answer;
using bench_messages::text_of;

// The answer of every round trip; the page sets it once before timing, so its
// length follows the desk's greeting wherever that is defined.
std::string reply_text;

gboolean on_setup(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                  gpointer) {
  reply_text = text_of(value);
  answer(reply, value, bridge_bench::config_text());
  return TRUE;
}

gboolean on_round_trip(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                       gpointer) {
  answer(reply, value, reply_text);
  return TRUE;
}

}  // namespace

int main() {
  static const shell::EmbeddedAssetTable assets = bridge_floor::page_assets();
  return bare_webview::run({.assets = &assets,
                            .start_path = "/floor.html",
                            .prepare = [](WebKitUserContentManager* manager) {
                              add_handler(manager, "setup", G_CALLBACK(on_setup));
                              add_handler(manager, "round_trip", G_CALLBACK(on_round_trip));
                              add_handler(manager, "report", G_CALLBACK(bench_messages::on_report));
                            }});
}
