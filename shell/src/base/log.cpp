/*
 * Provides a leveled logger whose threshold and sink share one mutex, so changing either is
 * serialized with writing. A line passes when its level compares at or below the threshold and a
 * sink is set. default_logger is one process-wide instance at info level writing to stderr.
 * escape_for_log keeps any byte string on one printable line.
 */
#include "shell/log.hpp"

#include <cstdio>

namespace shell {

std::string_view to_string(log_level level) noexcept {
  switch (level) {
    case log_level::error:
      return "ERROR";
    case log_level::warn:
      return "WARN";
    case log_level::info:
      return "INFO";
    case log_level::debug:
      return "DEBUG";
  }
  // Reached only for values outside the named enumerators.
  return "?";
}

logger::logger(log_level threshold) : logger(threshold, &logger::stderr_sink) {}

logger::logger(log_level threshold, sink out) : threshold_(threshold), sink_(std::move(out)) {}

void logger::set_sink(sink out) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(out);
}

void logger::set_threshold(log_level threshold) {
  std::lock_guard lock(mutex_);
  threshold_ = threshold;
}

bool logger::enabled(log_level level) const noexcept {
  std::lock_guard lock(mutex_);
  // False when no sink is set, which lets callers skip building a line that would be dropped.
  return level <= threshold_ && sink_;
}

void logger::write(log_level level, std::string_view line) {
  std::lock_guard lock(mutex_);
  // The sink runs under the lock, so writes from different threads reach it one at a time.
  if (level <= threshold_ && sink_) sink_(level, line);
}

void logger::stderr_sink(log_level level, std::string_view line) {
  // One fprintf per line keeps lines from different threads whole.
  std::string text = "[shell ";
  text.append(to_string(level)).append("] ").append(line).push_back('\n');
  std::fputs(text.c_str(), stderr);
}

logger& default_logger() {
  // A function-local static is initialized once, on the first call, even with concurrent callers.
  static logger instance(log_level::info);
  return instance;
}

// A backslash is doubled so that escapes cannot be forged. Other control bytes become hex, so 0x1b
// becomes "\x1b". Bytes from 0x80 up pass through unchanged.
std::string escape_for_log(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out.append("\\\\");
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (byte < 0x20 || byte == 0x7f) {
      out.append("\\x").push_back(hex[byte >> 4]);
      out.push_back(hex[byte & 0xf]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace shell
