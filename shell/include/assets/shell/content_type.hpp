// The MIME type an embedded file is served with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace shell {

/// The type for a resolved path (no leading "/" needed) and its served bytes:
/// ".svg" → "image/svg+xml"; else a recognised leading signature (HTML, WOFF2,
/// images…); else the extension table, compared case-sensitively; else "text/html".
std::string_view content_type(std::string_view path, std::span<const std::uint8_t> body);

/// The type recognised from the bytes' leading signature, or nothing (plain
/// text and unknown formats give nothing).
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body);

/// The type for the text after the path's last "." (the whole path when it has
/// none); "text/html" when the extension is not in the table.
std::string_view content_type_by_extension(std::string_view path);

}  // namespace shell
