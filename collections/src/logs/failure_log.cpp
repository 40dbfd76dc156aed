#include "logs/failure_log.hpp"

#include <cstdio>

#include "logs/log_text.hpp"

namespace collections {

std::string failure_line(Millis at, std::string_view method, std::string_view target,
                         unsigned status, std::string_view cause) {
  const bool cut = cause.size() > kMaxCauseBytes;
  std::string line = iso8601(at);
  line.append(" ")
      .append(loggable_text(method))
      .append(" ")
      .append(loggable_path(target))
      .append(" ")
      .append(std::to_string(status))
      .append(" failed: ")
      .append(loggable_text(cause.substr(0, kMaxCauseBytes)))
      .append(cut ? "...\n" : "\n");
  return line;
}

void log_failure(std::string_view method, std::string_view target, unsigned status,
                 std::string_view cause) {
  const auto line = failure_line(now_millis(), method, target, status, cause);
  // One call per line: the stream's lock keeps lines of two threads apart.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace collections
