// Feeds arbitrary request paths to the resolver. Every path must resolve to a
// 200 answer from the table (the table has an index page), never crash, and
// the decoded path must be valid UTF-8. Taken as a whole address, only the
// shell's own host is answered from the table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/asset_server.hpp"
#include "utf8.hpp"

namespace shell_fuzz {
shell::EmbeddedAssetTable placeholder_assets();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const shell::EmbeddedAssetTable table = shell_fuzz::placeholder_assets();
  static shell::logger quiet(shell::log_level::debug, [](shell::log_level, std::string_view) {});
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  if (!shell_fuzz::is_valid_utf8(shell::percent_decode_utf8(path))) std::abort();
  const auto normalized = shell::normalize_asset_path(path);
  if (!shell_fuzz::is_valid_utf8(normalized)) std::abort();

  const auto response = shell::serve_asset(table, path, shell::app_origin, quiet);
  if (response.status != 200 || response.body.empty() || response.mime_type.empty()) std::abort();

  // The same bytes as a whole address: served only on the shell's own host,
  // and never with a grant to any origin otherwise.
  shell::request req;
  req.uri = path;
  req.path = shell::uri_path(path);
  const auto by_address = shell::serve_asset(table, req, shell::app_origin, quiet);
  const bool own = shell::is_under_origin(path);
  if (by_address.status != (own ? 200 : 404)) std::abort();
  if (!own && !by_address.header("Access-Control-Allow-Origin").empty()) std::abort();
  return 0;
}
