// Answering requests to the shell's scheme from the embedded file table.
#pragma once

#include <string>
#include <string_view>

#include "shell/embedded_assets.hpp"
#include "shell/log.hpp"
#include "shell/scheme.hpp"

namespace shell {

/// Turns a request path into the lookup path: drops one trailing "/",
/// percent-decodes as UTF-8 (invalid sequences become U+FFFD), maps "" to
/// "index.html", and drops one leading "/". The key is "/" + this.
std::string normalize_asset_path(std::string_view request_path);

/// Decodes %XX escapes; the result is valid UTF-8, with U+FFFD for each invalid
/// sequence (of the decoded bytes and of the literal text alike).
std::string percent_decode_utf8(std::string_view text);

/// Serves `request_path` (the percent-encoded path part of the address) from
/// `table`: the file itself, else path.html, else path/index.html, else
/// /index.html (a debug line for each miss); 200 with Content-Type and
/// Access-Control-Allow-Origin = `origin`. When even /index.html is missing:
/// 500 text/plain "asset not found: <path>", logged at error level. Log lines
/// carry the path through escape_for_log, the body as it is. Pure: any
/// thread, no window; the path only ever indexes the table.
response serve_asset(const EmbeddedAssetTable& table, std::string_view request_path,
                     std::string_view origin = app_origin, logger& log = default_logger());

/// Serves `req` from `table` when it is addressed to `origin` itself (see
/// is_under_origin): the address as the engine hands it, compared byte for
/// byte, so another host, a user-info part or a port never matches. Any other
/// request is answered not found: 404 text/plain "not found", without
/// Access-Control-Allow-Origin, and the table is not read. Pure, like the above.
response serve_asset(const EmbeddedAssetTable& table, const request& req,
                     std::string_view origin = app_origin, logger& log = default_logger());

}  // namespace shell
