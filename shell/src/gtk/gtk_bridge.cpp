// The native end of the command bridge: WebKit's script message handler with
// reply, registered in the bridge's isolated script world only. The relay in
// that world posts "origin\nmessage"; the reply settles the page's promise once.
// https://webkitgtk.org/reference/webkitgtk/stable/method.UserContentManager.register_script_message_handler_with_reply.html
#include <memory>
#include <string>

#include "gtk_window.hpp"
#include "platform.hpp"
#include "shell/ipc_message.hpp"
#include "shell/ui_thread.hpp"

namespace shell::gtk {
namespace {

struct bridge_data {
  gtk_window* window;
  runtime* rt;
  // The script context of the last message, held so that its GObject
  // wrapper lives on: WebKit hands every message a value in its one shared
  // context, and with no wrapper left it makes a new one per message (a
  // GObject and a formatted name each time: 7 to 9 in 100 of this process's
  // samples while calls come back to back).
  JSCContext* context = nullptr;

  bridge_data(gtk_window* w, runtime* r) : window(w), rt(r) {}
  bridge_data(const bridge_data&) = delete;
  bridge_data& operator=(const bridge_data&) = delete;
  ~bridge_data() {
    if (context) g_object_unref(context);
  }

  void keep(JSCContext* current) {
    if (current == context) return;
    g_object_ref(current);
    if (context) g_object_unref(context);
    context = current;
  }
};

// WebKit's reply object and the script context the message arrived in, held
// until the call is answered. The answer is made in the message's own context:
// one context shared by every reply would keep every answer of a burst alive.
// Both are released on the UI thread, whichever thread drops the last copy.
class pending_reply {
 public:
  pending_reply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  pending_reply(const pending_reply&) = delete;
  pending_reply& operator=(const pending_reply&) = delete;
  ~pending_reply() {
    auto release = [reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (on_ui_thread()) {
      release();
    } else {
      dispatch(release);
    }
  }

  // UI thread only.
  void settle(bool ok, const nlohmann::json& value) const {
    const std::string text = answer_text(ok, value);
    JSCValue* js = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, js);
    g_object_unref(js);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* bridge = static_cast<bridge_data*>(data);
  JSCContext* context = jsc_value_get_context(value);
  bridge->keep(context);
  auto pending = std::make_shared<const pending_reply>(reply, context);
  responder::sink answer = [pending](bool ok, const nlohmann::json& v) {
    if (on_ui_thread()) {
      pending->settle(ok, v);
    } else {
      dispatch([pending, ok, v] { pending->settle(ok, v); });
    }
  };
  // Only the relay reaches this handler, and it always posts a string; a
  // value of another kind is answered as malformed all the same.
  std::string text;
  if (jsc_value_is_string(value)) {
    // As bytes, with their length: a NUL inside the text does not cut it short.
    if (GBytes* bytes = jsc_value_to_string_as_bytes(value)) {
      gsize size = 0;
      const auto* chars = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      if (chars) text.assign(chars, size);
      g_bytes_unref(bytes);
    }
  }
  const auto relayed = split_relayed(text);
  if (!relayed) {
    responder(std::string(), std::move(answer)).reject("invalid IPC message: no sender origin");
    return TRUE;
  }
  bridge->rt->receive(*bridge->window, relayed->origin, relayed->message, std::move(answer));
  return TRUE;
}

void add_script(WebKitUserContentManager* manager, std::string_view source,
                WebKitUserContentInjectedFrames frames, const char* world) {
  const std::string text(source);
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(text.c_str(), frames,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), frames,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void attach_bridge(gtk_window& window, WebKitUserContentManager* manager, runtime& rt) {
  const std::string world(bridge_world);
  const std::string handler(bridge_handler);
  // Every frame gets the bridge, so a frame of another origin is answered
  // (and refused) like any page; the plug-ins' scripts serve the top frame.
  // All run at document start, before the page's own scripts.
  add_script(manager, bridge_relay_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, world.c_str());
  add_script(manager, bridge_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
  for (const std::string& script : rt.page_scripts()) {
    add_script(manager, script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, nullptr);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(),
                                                                         world.c_str());
  auto* data = new bridge_data(&window, &rt);
  const std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), data,
      [](gpointer d, GClosure*) { delete static_cast<bridge_data*>(d); }, GConnectFlags{});
}

}  // namespace shell::gtk
