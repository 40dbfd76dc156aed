#pragma once
// Answers of status 500 or above: each writes one line with its cause to
// standard error at once, beside the access log's line for the same request on
// standard output. The cause is an exception's text, which in this service
// names tables, constraints and invoice numbers; callers never pass a request
// body or anything read from a record (a patient's name).

#include <cstddef>
#include <string>
#include <string_view>

#include "logs/log_format.hpp"
#include "records/clock.hpp"

namespace collections {

/// Enough for any SQLite or library message; a longer text is cut.
inline constexpr std::size_t kMaxCauseBytes = 400;

/// "<time> <method> <path> <status> [<request id>] failed: <cause>", the path
/// as the access log writes it, the cause escaped likewise (its blanks kept)
/// and cut short past kMaxCauseBytes; or the same as one JSON object.
std::string failure_line(Millis at, std::string_view method, std::string_view target,
                         unsigned status, std::string_view cause, std::string_view request_id = {},
                         LogFormat format = LogFormat::plain);

/// A failure of the service itself (start-up refused, a key set that could
/// not be reloaded): "zuvo-collections: <message>" as it stands, or one JSON
/// object of level "error".
std::string service_error_line(Millis at, std::string_view message, LogFormat format);

/// Sets the format of log_failure's lines for the whole process (plain until set).
void use_failure_log_format(LogFormat format);

/// Writes failure_line for the present moment to standard error.
void log_failure(std::string_view method, std::string_view target, unsigned status,
                 std::string_view cause, std::string_view request_id);

/// Writes service_error_line for the present moment to standard error.
void log_service_error(std::string_view message);

}  // namespace collections
