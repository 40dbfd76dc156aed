// A small in-memory file table for tests, compressed the way the build does it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/embedded_assets.hpp"
#include "shell/log.hpp"

namespace shell_test {

std::vector<std::uint8_t> to_bytes(std::string_view text);
std::string to_string(const std::vector<std::uint8_t>& bytes);

/// Owns compressed copies of (key, content) pairs and a table over them.
/// `stored` replaces a key's Brotli stream verbatim (for corrupt streams).
class asset_fixture {
 public:
  explicit asset_fixture(
      const std::vector<std::pair<std::string, std::string>>& files,
      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& stored = {});
  asset_fixture(const asset_fixture&) = delete;
  asset_fixture& operator=(const asset_fixture&) = delete;

  [[nodiscard]] const shell::EmbeddedAssetTable& table() const { return table_; }

 private:
  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::vector<shell::embedded_asset> entries_;
  shell::EmbeddedAssetTable table_;
};

/// A logger at debug level whose lines land in `lines`, as "LEVEL text".
struct captured_log {
  std::vector<std::string> lines;
  shell::logger log{
      shell::log_level::debug, [this](shell::log_level level, std::string_view line) {
        lines.push_back(std::string(shell::to_string(level)) + " " + std::string(line));
      }};
};

}  // namespace shell_test
