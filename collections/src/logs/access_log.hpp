#pragma once
// One line per request on standard output: time, method, path (a patient ID
// masked, see loggable_target), status, duration and request id, as plain
// text or one JSON object (which also names the route). Never a body, never
// another header. Lines are gathered in memory and written by a background
// thread a few times a second, so a busy service does not pay one write
// system call per request.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "logs/log_format.hpp"
#include "records/clock.hpp"

namespace collections {

class AccessLog {
 public:
  explicit AccessLog(LogFormat format = LogFormat::plain, std::FILE* out = stdout);
  ~AccessLog();  // writes what is left
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  /// request_id: "-" for a connection turned away before any request.
  void record(std::string_view method, std::string_view target, unsigned status,
              std::chrono::steady_clock::duration took, std::string_view request_id);
  /// Writes a line of the service's own (start-up, shut-down) at once.
  void note(std::string_view line);

 private:
  void flush_loop();
  void write_pending(std::unique_lock<std::mutex>& lock);

  LogFormat format_;
  std::FILE* out_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string pending_;
  bool stopping_ = false;
  std::thread flusher_;
};

/// One access log line, with its newline.
std::string access_line(LogFormat format, Millis at, std::string_view method,
                        std::string_view target, unsigned status,
                        std::chrono::steady_clock::duration took, std::string_view request_id);

}  // namespace collections
