// What a page may make the web view do beyond showing itself: the window's top
// frame stays on the shell's own origin, pages open no windows and start no
// downloads, so nothing a page does writes a file.
//
// WebKit's navigation decisions do not say which frame navigates, so the top
// frame is held at its response: a main resource from anywhere but the shell's
// origin is refused before it commits. Frames inside a page may load other
// origins; the bridge refuses them by their own origin.
#include <string>
#include <string_view>

#include "gtk_window.hpp"
#include "shell/scheme.hpp"

namespace shell::gtk {
namespace {

struct policy_data {
  gtk_window* window;
  runtime* rt;
};

std::string_view scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  return colon == std::string_view::npos ? std::string_view() : uri.substr(0, colon);
}

bool handed_to_opener(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// Schemes a frame may navigate to besides the shell's own origin. The top frame
// is further limited at its response.
bool frame_may_load(std::string_view uri) {
  const std::string_view scheme = scheme_of(uri);
  return scheme == "http" || scheme == "https" || scheme == "data" || uri == "about:blank" ||
         uri == "about:srcdoc";
}

// A link the user followed out of the page opens in the desktop's default
// handler, through the opener's own command and its URL scope, as the
// link-click script does for links that ask for a new window.
void open_outside(const policy_data& data, const std::string& uri) {
  Invocation call;
  call.command = "plugin:opener|open_url";
  call.args = payload(nlohmann::json{{"url", uri}});
  call.respond = responder(call.command, [rt = data.rt, uri](bool ok, const nlohmann::json& v) {
    if (!ok) rt->log().warn("link to " + uri + " not opened: " + v.dump());
  });
  call.window = {data.window->label(), data.window->webview_label(), std::string(app_origin), true};
  data.rt->route(std::move(call));
}

gboolean decide_navigation(const policy_data& data, WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw ? raw : "";
  if (is_under_origin(uri)) return FALSE;  // WebKit's default: go ahead
  const bool followed_link =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      webkit_navigation_action_is_user_gesture(action);
  if (followed_link && handed_to_opener(scheme_of(uri))) {
    webkit_policy_decision_ignore(decision);
    open_outside(data, uri);
    return TRUE;
  }
  if (frame_may_load(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean decide_response(WebKitPolicyDecision* decision) {
  auto* answer = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // What the view cannot show, WebKit would otherwise save as a download.
  if (!webkit_response_policy_decision_is_mime_type_supported(answer)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (webkit_response_policy_decision_is_main_frame_main_resource(answer)) {
    const char* uri =
        webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(answer));
    if (!uri || !is_under_origin(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer user_data) {
  const auto& data = *static_cast<const policy_data*>(user_data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return decide_navigation(data, decision);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return decide_response(decision);
  }
  return FALSE;
}

// Every download, however it started, is stopped before it writes anything.
void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

}  // namespace

void attach_policy(gtk_window& window, WebKitWebView* view, runtime& rt) {
  auto* data = new policy_data{&window, &rt};
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), data,
      [](gpointer d, GClosure*) { delete static_cast<policy_data*>(d); }, GConnectFlags{});
  WebKitNetworkSession* session = webkit_web_view_get_network_session(view);
  if (session && !g_signal_handler_find(session, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                        reinterpret_cast<gpointer>(on_download_started), nullptr)) {
    g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);
  }
}

}  // namespace shell::gtk
