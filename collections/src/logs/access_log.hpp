#pragma once
// One line per request on standard output: time, method, path, status and
// duration. Never a body, never a header. Lines are gathered in memory and
// written by a background thread a few times a second, so a busy service does
// not pay one write system call per request.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace collections {

class AccessLog {
 public:
  explicit AccessLog(std::FILE* out = stdout);
  ~AccessLog();  // writes what is left
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  void record(std::string_view method, std::string_view target, unsigned status,
              std::chrono::steady_clock::duration took);
  /// Writes a line of the service's own (start-up, shut-down) at once.
  void note(std::string_view line);

 private:
  void flush_loop();
  void write_pending(std::unique_lock<std::mutex>& lock);

  std::FILE* out_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string pending_;
  bool stopping_ = false;
  std::thread flusher_;
};

}  // namespace collections
