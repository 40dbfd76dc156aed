// Script message handlers with reply of the bare bench programs: registering
// one, reading a message as text, answering it, and the page's report lines.
// https://webkitgtk.org/reference/webkitgtk/stable/method.UserContentManager.register_script_message_handler_with_reply.html
#pragma once

#include <webkit/webkit.h>

#include <string>

#include "bridge_bench_io.hpp"

namespace bench_messages {

/// Registers the handler `name` in the page's own script world.
inline void add_handler(WebKitUserContentManager* manager, const char* name, GCallback callback) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + name;
  g_signal_connect(manager, signal.c_str(), callback, nullptr);
}

/// The message as text.
inline std::string text_of(JSCValue* value) {
  char* text = jsc_value_to_string(value);
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

// The reply is made in the message's own context, WebKit's shared one: WebKit
// serializes it there and expects no other (its debug builds assert it). A
// reply made in a private jsc_context_new() context crashes this process
// within some tens of thousands of round trips ("pas panic: deallocation did
// fail").
// https://github.com/WebKit/WebKit/blob/main/Source/WebKit/UIProcess/API/glib/APISerializedScriptValueGLib.cpp
inline void answer(WebKitScriptMessageReply* reply, JSCValue* value, const std::string& text) {
  JSCValue* js = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
  webkit_script_message_reply_return_value(reply, js);
  g_object_unref(js);
}

/// The "report" handler: prints the page's line (see bridge_bench::print) and
/// answers with an empty text.
inline gboolean on_report(WebKitUserContentManager*, JSCValue* value,
                          WebKitScriptMessageReply* reply, gpointer) {
  bridge_bench::print(text_of(value));
  answer(reply, value, "");
  return TRUE;
}

}  // namespace bench_messages
