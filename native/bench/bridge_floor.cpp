// The floor of the bridge bench: a bare window whose page posts each call
// straight to a WebKit script message handler with reply, which the native
// side answers at once with a fixed text as long as the desk's answer to
// `greet`. No decoding, routing, permission check or responder: what is left
// is WebKit's own round trip between the web process and this one.
// https://webkitgtk.org/reference/webkitgtk/stable/method.UserContentManager.register_script_message_handler_with_reply.html
#include "bare_webview.hpp"
#include "bridge_bench_io.hpp"

namespace bridge_floor {
shell::EmbeddedAssetTable page_assets();  // generated from bridge-page/
}

namespace {

// The answer of every round trip; the page sets it once before timing, so its
// length follows the desk's greeting wherever that is defined.
std::string reply_text;

// The reply is made in the message's own context, WebKit's shared one: WebKit
// serializes it there and expects no other (its debug builds assert it). A
// reply made in a private jsc_context_new() context crashes this process
// within some tens of thousands of round trips ("pas panic: deallocation did
// fail").
// https://github.com/WebKit/WebKit/blob/main/Source/WebKit/UIProcess/API/glib/APISerializedScriptValueGLib.cpp
void answer(WebKitScriptMessageReply* reply, JSCValue* value, const std::string& text) {
  JSCValue* js = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
  webkit_script_message_reply_return_value(reply, js);
  g_object_unref(js);
}

std::string text_of(JSCValue* value) {
  char* text = jsc_value_to_string(value);
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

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

gboolean on_report(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer) {
  bridge_bench::print(text_of(value));
  answer(reply, value, "");
  return TRUE;
}

void add_handler(WebKitUserContentManager* manager, const char* name, GCallback callback) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + name;
  g_signal_connect(manager, signal.c_str(), callback, nullptr);
}

}  // namespace

int main() {
  static const shell::EmbeddedAssetTable assets = bridge_floor::page_assets();
  return bare_webview::run({.assets = &assets,
                            .start_path = "/floor.html",
                            .prepare = [](WebKitUserContentManager* manager) {
                              add_handler(manager, "setup", G_CALLBACK(on_setup));
                              add_handler(manager, "round_trip", G_CALLBACK(on_round_trip));
                              add_handler(manager, "report", G_CALLBACK(on_report));
                            }});
}
