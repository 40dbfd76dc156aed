// The build-time half of the embedded file table: gathering a folder,
// compressing each file, hashing the page's script and writing C++ source.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace embed_assets {

/// One file of the folder: its key ("/assets/a.js") and its bytes.
struct source_file {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

/// Every regular file under `dir` (symbolic links skipped, so nothing outside
/// the folder is embedded), sorted by key byte for byte so that the generated
/// table does not depend on directory order.
std::vector<source_file> collect(const std::filesystem::path& dir);

/// One Brotli stream at quality 11 with a 4 MiB (22-bit) window. Input that
/// does not shrink comes out in uncompressed meta-blocks, 4 bytes longer.
std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes);

/// "'sha256-<base64>'" of `text`: a Content-Security-Policy hash source.
std::string csp_sha256(std::span<const std::uint8_t> text);

/// The hash source of the first <script> of /index.html: its inline text, or
/// the bytes of the embedded file its src names (the module entry of a Vite
/// build). Nothing when the page has no script or the file is not embedded.
std::optional<std::string> page_script_hash(const std::vector<source_file>& files);

/// C++ source defining `function` (a qualified name such as "app::assets")
/// returning the `shell::EmbeddedAssetTable` of `files`.
std::string generate_source(const std::vector<source_file>& files, std::string_view function);

}  // namespace embed_assets
