/*
 * Formats failure lines as plain text or one JSON object and writes each to standard error.
 * failure_line cuts and escapes the cause, then builds the JSON object (with a route template
 * beside the escaped path) or the plain line. log_failure and log_service_error stamp the present
 * time and read the format from a process-wide atomic set by use_failure_log_format.
 */
#include "logs/failure_log.hpp"

#include <atomic>
#include <cstdio>

#include "logs/log_json.hpp"
#include "logs/log_text.hpp"
#include "logs/route_label.hpp"

namespace collections {
namespace {

// Atomic, so every thread that logs reads the format without a lock.
std::atomic<LogFormat> failure_format{LogFormat::plain};

}  // namespace

std::string failure_line(Millis at, std::string_view method, std::string_view target,
                         unsigned status, std::string_view cause, std::string_view request_id,
                         LogFormat format) {
  // A 500-byte cause keeps its first 400 bytes, escaped, then "..."; one of exactly 400 bytes gets
  // no marker.
  const bool cut = cause.size() > kMaxCauseBytes;
  auto told = loggable_text(cause.substr(0, kMaxCauseBytes)).append(cut ? "..." : "");
  if (format == LogFormat::json) {
    return json_log_line({{"time", iso8601(at)},
                          {"level", "error"},
                          {"method", loggable_text(method)},
                          {"route", route_template(target)},
                          {"path", loggable_target(target)},
                          {"status", status},
                          {"request_id", loggable_text(request_id)},
                          {"message", told}});
  }
  std::string line = iso8601(at);
  line.append(" ")
      .append(loggable_text(method))
      .append(" ")
      .append(loggable_target(target))
      .append(" ")
      .append(std::to_string(status));
  // Written with loggable_path, so anything from a '?' on is left out and spaces are escaped.
  if (!request_id.empty()) line.append(" ").append(loggable_path(request_id));
  line.append(" failed: ").append(told).append("\n");
  return line;
}

std::string service_error_line(Millis at, std::string_view message, LogFormat format) {
  if (format == LogFormat::json) {
    return json_log_line({{"time", iso8601(at)}, {"level", "error"}, {"message", message}});
  }
  return "zuvo-collections: " + std::string(message) + "\n";
}

void use_failure_log_format(LogFormat format) { failure_format.store(format); }

void log_failure(std::string_view method, std::string_view target, unsigned status,
                 std::string_view cause, std::string_view request_id) {
  const auto line =
      failure_line(now_millis(), method, target, status, cause, request_id, failure_format.load());
  // One call per line: the stream's lock keeps lines of two threads apart.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void log_service_error(std::string_view message) {
  const auto line = service_error_line(now_millis(), message, failure_format.load());
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace collections
