// The read-only table of front-end files carried inside the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shell {

/// What a Content-Security-Policy hash source covers.
enum class csp_hash_kind { script, style };

/// One CSP hash source, such as "'sha256-…='".
struct csp_hash {
  csp_hash_kind kind = csp_hash_kind::script;
  std::string_view text;
};

/// One embedded file: its key ("/assets/index.js"), its Brotli stream, and its
/// decoded size (0 when unknown; only a buffer-size hint).
struct embedded_asset {
  std::string_view key;
  std::span<const std::uint8_t> stored;
  std::size_t size = 0;
};

/// The hash sources that belong to one HTML page.
struct page_csp_hashes {
  std::string_view page_key;
  std::span<const csp_hash> hashes;
};

/// The files, looked up by exact key (byte for byte) in constant time. The
/// table does not own its data: the spans must outlive it (the generated table
/// points into static arrays). Immutable, so it is safe to share between threads.
class EmbeddedAssetTable {
 public:
  EmbeddedAssetTable() = default;
  EmbeddedAssetTable(std::span<const embedded_asset> files, std::span<const csp_hash> global_hashes,
                     std::span<const page_csp_hashes> page_hashes = {});

  /// The decoded bytes of `key`, decompressed anew on each call; nothing when
  /// the key is absent or its stream does not decode.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  /// The entry of `key` (stored bytes), or nullptr.
  [[nodiscard]] const embedded_asset* find(std::string_view key) const;
  /// The global hashes followed by the page's own.
  [[nodiscard]] std::vector<csp_hash> script_hashes(std::string_view page_key) const;

  /// The entries in table order, as (key, stored bytes).
  [[nodiscard]] std::span<const embedded_asset> entries() const noexcept { return files_; }
  [[nodiscard]] auto begin() const noexcept { return files_.begin(); }
  [[nodiscard]] auto end() const noexcept { return files_.end(); }
  [[nodiscard]] std::size_t size() const noexcept { return files_.size(); }

 private:
  std::span<const embedded_asset> files_;
  std::span<const csp_hash> global_hashes_;
  std::span<const page_csp_hashes> page_hashes_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

}  // namespace shell
