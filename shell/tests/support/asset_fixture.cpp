/*
 * Builds in-memory asset tables for tests. The constructor compresses each given text with the
 * build's compressor and appends any stored streams unchanged. It then builds the entries and the
 * table over those owned buffers.
 */
#include "support/asset_fixture.hpp"

#include "embed.hpp"

namespace shell_test {

std::vector<std::uint8_t> to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string to_string(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Keys keep their order: compressed files come first, then the stored streams, each at the same
// index in keys_ and streams_.
asset_fixture::asset_fixture(
    const std::vector<std::pair<std::string, std::string>>& files,
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& stored) {
  for (const auto& [key, content] : files) {
    keys_.push_back(key);
    streams_.push_back(embed_assets::compress(to_bytes(content)));
  }
  for (const auto& [key, stream] : stored) {
    keys_.push_back(key);
    streams_.push_back(stream);
  }
  // Entries point into keys_ and streams_, which no longer grow.
  for (std::size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], streams_[i], 0});
  // The entries are passed together with an empty second argument.
  table_ = shell::EmbeddedAssetTable(entries_, {});
}

}  // namespace shell_test
