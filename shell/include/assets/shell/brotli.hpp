// Brotli (RFC 7932) decoding of embedded files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace shell {

/// Decompresses one complete Brotli stream. `size_hint`, when known, is the
/// decoded size and saves regrowing the buffer. Nothing for a stream that does
/// not decode, is truncated or has trailing bytes.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stored,
                                                           std::size_t size_hint = 0);

}  // namespace shell
