// The native end of the command bridge: WebKit's script message handler with
// reply. The page's postMessage returns a promise; the reply settles it once.
// https://webkitgtk.org/reference/webkitgtk/stable/method.UserContentManager.register_script_message_handler_with_reply.html
#include <memory>

#include "gtk_window.hpp"
#include "shell/ui_thread.hpp"

namespace shell::gtk {
namespace {

constexpr const char* handler_name = "__zuvo_ipc__";

struct bridge_data {
  gtk_window* window;
  runtime* rt;
};

// The context reply values are made in. A message's own context lives only
// while its signal runs, and answers may come later (a launch finishing), so
// the bridge keeps one context of its own for the process's lifetime.
JSCContext* reply_context() {
  static JSCContext* context = jsc_context_new();
  return context;
}

// Holds WebKit's reply object until the call is answered; releases it either way.
struct pending_reply {
  WebKitScriptMessageReply* reply;
  ~pending_reply() { webkit_script_message_reply_unref(reply); }
  void settle(bool ok, const nlohmann::json& value) const {
    nlohmann::json answer = {{"ok", ok}, {ok ? "value" : "error", value}};
    const std::string text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    JSCValue* js = jsc_value_new_string(reply_context(), text.c_str());
    webkit_script_message_reply_return_value(reply, js);
    g_object_unref(js);
  }
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* bridge = static_cast<bridge_data*>(data);
  auto pending =
      std::make_shared<pending_reply>(pending_reply{webkit_script_message_reply_ref(reply)});
  responder::sink answer = [pending](bool ok, const nlohmann::json& v) {
    if (on_ui_thread()) {
      pending->settle(ok, v);
    } else {
      dispatch([pending, ok, v] { pending->settle(ok, v); });
    }
  };
  if (!jsc_value_is_string(value)) {
    answer(false, "invalid IPC message: expected a JSON text");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  bridge->rt->receive(*bridge->window, text ? text : "", std::move(answer));
  g_free(text);
  return TRUE;
}

}  // namespace

void attach_bridge(gtk_window& window, WebKitUserContentManager* manager, runtime& rt) {
  for (const std::string& script : rt.page_scripts()) {
    // Top frame only, at document start: pages get the bridge before their own scripts run.
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
    webkit_user_script_unref(user_script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name,
                                                                         nullptr);
  auto* data = new bridge_data{&window, &rt};
  g_signal_connect_data(
      manager, "script-message-with-reply-received::__zuvo_ipc__", G_CALLBACK(on_message), data,
      [](gpointer d, GClosure*) { delete static_cast<bridge_data*>(d); }, GConnectFlags{});
}

}  // namespace shell::gtk
