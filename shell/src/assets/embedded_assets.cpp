/*
 * Wraps a generated table of brotli-compressed files and CSP script hashes. The constructor
 * indexes keys over the given spans, get looks up an entry and decompresses it, and script_hashes
 * merges global hashes with one page's. Only spans are kept, so the arrays behind them must
 * outlive the table.
 */
#include "shell/embedded_assets.hpp"

#include "shell/brotli.hpp"

namespace shell {

EmbeddedAssetTable::EmbeddedAssetTable(std::span<const embedded_asset> files,
                                       std::span<const csp_hash> global_hashes,
                                       std::span<const page_csp_hashes> page_hashes)
    : files_(files), global_hashes_(global_hashes), page_hashes_(page_hashes) {
  index_.reserve(files.size());
  // The first entry of a key wins, as a lookup in the generated table would give.
  for (std::size_t i = 0; i < files.size(); ++i) index_.emplace(files[i].key, i);
}

const embedded_asset* EmbeddedAssetTable::find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &files_[it->second];
}

// Gives nullopt both for an absent key and for a stream that fails to decompress, so callers
// cannot tell the two apart. The stored size serves as the buffer hint.
std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::get(std::string_view key) const {
  const embedded_asset* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return brotli_decompress(entry->stored, entry->size);
}

// Global hashes come first, then those of every page entry whose key matches, in table order;
// duplicates stay.
std::vector<csp_hash> EmbeddedAssetTable::script_hashes(std::string_view page_key) const {
  std::vector<csp_hash> hashes(global_hashes_.begin(), global_hashes_.end());
  for (const auto& page : page_hashes_) {
    if (page.page_key == page_key)
      hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
  }
  return hashes;
}

}  // namespace shell
