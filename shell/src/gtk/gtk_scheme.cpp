// The WebKitGTK adapter of the shell's scheme: engine request in, neutral
// `request` to the runtime, neutral `response` back out as the engine's answer.
#include <webkit/webkit.h>

#include "gtk_platform.hpp"

namespace shell::gtk {
namespace {

void on_request(WebKitURISchemeRequest* engine_request, gpointer data) {
  const auto* rt = static_cast<const runtime*>(data);
  request req;
  req.uri = webkit_uri_scheme_request_get_uri(engine_request);
  req.path = std::string(uri_path(req.uri));
  if (const char* method = webkit_uri_scheme_request_get_http_method(engine_request)) {
    req.method = method;
  }
  response res = rt->serve(req);

  // The engine reads the body after this returns, so it moves into the bytes' owner.
  auto* body = new std::vector<std::uint8_t>(std::move(res.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer b) { delete static_cast<std::vector<std::uint8_t>*>(b); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body->size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(res.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, res.mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : res.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(engine_request, answer);
  g_object_unref(answer);
}

}  // namespace

void register_scheme(runtime& rt) {
  WebKitWebContext* context = webkit_web_context_get_default();
  const std::string scheme(scheme_name);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, &rt, nullptr);
  // Secure: the origin counts as a secure context, so WebCrypto (crypto.subtle)
  // exists and loopback fetches are not mixed content. CORS-enabled: module
  // scripts loaded with `crossorigin` and fetches from the page go through CORS
  // instead of being refused outright.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk
