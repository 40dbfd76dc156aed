#pragma once
// Text from outside on its way into a log line: whatever a request sends, the
// line stays one line with the fields it should have, and shows what it holds.

#include <string>
#include <string_view>

namespace collections {

/// The path of a target for the log: no query string (it may carry anything),
/// and every byte of what is not printable UTF-8 (invalid bytes, controls,
/// bidirectional and other format characters, separators, spaces) written as
/// %XX, so a request can neither forge a line or a field nor hide text.
std::string loggable_path(std::string_view target);

/// Free text for the end of a log line, escaped as loggable_path escapes a
/// path but with its ASCII spaces kept.
std::string loggable_text(std::string_view text);

}  // namespace collections
