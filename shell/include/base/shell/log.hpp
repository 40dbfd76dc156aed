// Diagnostics of the shell: four levels, a threshold set in code and a
// replaceable sink. The shipped program reads no switch to change them.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace shell {

/// Severity, most severe first: a level is written when it is at or above the threshold.
enum class log_level { error = 0, warn = 1, info = 2, debug = 3 };

/// "ERROR", "WARN", "INFO" or "DEBUG".
std::string_view to_string(log_level level) noexcept;

/// Writes lines to a sink. Thread-safe: the sink is called under a lock, one line at a time.
class logger {
 public:
  /// Receives one finished line (no trailing newline).
  using sink = std::function<void(log_level, std::string_view)>;

  /// A logger writing to standard error ("[shell LEVEL] line") at `threshold`.
  explicit logger(log_level threshold = log_level::info);
  logger(log_level threshold, sink out);

  /// Replaces the sink (tests capture lines this way); an empty sink discards everything.
  void set_sink(sink out);
  void set_threshold(log_level threshold);
  /// Whether a line at `level` would be written; check before building an expensive line.
  [[nodiscard]] bool enabled(log_level level) const noexcept;

  void write(log_level level, std::string_view line);
  void error(std::string_view line) { write(log_level::error, line); }
  void warn(std::string_view line) { write(log_level::warn, line); }
  void info(std::string_view line) { write(log_level::info, line); }
  void debug(std::string_view line) { write(log_level::debug, line); }

  /// The sink the default constructor installs: "[shell LEVEL] line" on standard error.
  static void stderr_sink(log_level level, std::string_view line);

 private:
  mutable std::mutex mutex_;
  log_level threshold_;
  sink sink_;
};

/// The process-wide logger of the shell, threshold `info`, writing to standard error.
logger& default_logger();

/// `text` made safe to put in a log line: control bytes (00–1F, 7F) become
/// \n, \r, \t or \xNN and a backslash becomes \\, so a text from a page can
/// neither cut a line short nor forge another; all other bytes stay as they are.
std::string escape_for_log(std::string_view text);

}  // namespace shell
