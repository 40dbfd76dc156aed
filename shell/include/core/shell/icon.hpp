// A picture in memory, such as the default window icon.
#pragma once

#include <cstdint>
#include <vector>

namespace shell {

/// 8-bit RGBA pixels, rows top to bottom, no padding: width × height × 4 bytes.
struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  [[nodiscard]] bool valid() const noexcept {
    return width > 0 && height > 0 && rgba.size() == std::size_t{width} * height * 4;
  }
};

}  // namespace shell
