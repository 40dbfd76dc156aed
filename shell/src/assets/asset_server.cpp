#include "shell/asset_server.hpp"

#include "shell/content_type.hpp"

namespace shell {
namespace {

// The path is the page's, percent-decoded: it may hold any byte, so the log
// gets it escaped.
std::string fallback_line(std::string_view path, std::string_view target) {
  std::string line = "Asset `";
  line.append(escape_for_log(path)).append("` not found; fallback to ");
  line.append(escape_for_log(target));
  return line;
}

response make_response(int status, std::string_view mime_type, std::vector<std::uint8_t> body,
                       std::string_view origin) {
  response out;
  out.status = status;
  out.mime_type = mime_type;
  out.headers = {{"Content-Type", std::string(mime_type)}};
  if (!origin.empty()) out.headers.emplace_back("Access-Control-Allow-Origin", origin);
  out.body = std::move(body);
  return out;
}

// Says nothing about the table, and grants no origin the right to read even that.
response not_found() {
  constexpr std::string_view text = "not found";
  return make_response(404, "text/plain", {text.begin(), text.end()}, {});
}

}  // namespace

std::string normalize_asset_path(std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode_utf8(request_path);
  if (path.empty()) return "index.html";
  if (path.starts_with('/')) path.erase(0, 1);
  return path;
}

response serve_asset(const EmbeddedAssetTable& table, std::string_view request_path,
                     std::string_view origin, logger& log) {
  const std::string path = normalize_asset_path(request_path);
  std::string key = path.starts_with('/') ? path : "/" + path;

  // Each miss (absent key or undecodable stream) moves on to the next candidate.
  auto body = table.get(key);
  if (!body) {
    if (log.enabled(log_level::debug)) log.debug(fallback_line(path, path + ".html"));
    body = table.get(key + ".html");
  }
  if (!body) {
    if (log.enabled(log_level::debug)) log.debug(fallback_line(path, path + "/index.html"));
    body = table.get(key + "/index.html");
  }
  if (!body) {
    if (log.enabled(log_level::debug)) log.debug(fallback_line(path, "index.html"));
    body = table.get("/index.html");
  }
  if (!body) {
    // The page gets the path as it asked for it; only the log line is escaped.
    const std::string message = "asset not found: " + path;
    log.error("asset not found: " + escape_for_log(path));
    return make_response(500, "text/plain", {message.begin(), message.end()}, origin);
  }
  const std::string_view mime_type = content_type(path, *body);
  return make_response(200, mime_type, std::move(*body), origin);
}

response serve_asset(const EmbeddedAssetTable& table, const request& req, std::string_view origin,
                     logger& log) {
  // WebKitGTK hands a custom scheme's address over as the page wrote it, host
  // case included ("zuvo://LOCALHOST/" stays upper case, an opaque host in
  // WHATWG URL terms), and such a page is of another origin than the shell's:
  // the bridge does not count it as local either, so neither is it served.
  if (!is_under_origin(req.uri, origin)) return not_found();
  return serve_asset(table, req.path, origin, log);
}

}  // namespace shell
