/*
 * Tests the logger's level threshold, its handling of an empty sink, and the line format of the
 * stderr sink.
 */
#include "shell/log.hpp"

#include <gtest/gtest.h>

namespace {

using shell::log_level;

// The expected slice takes the first int(threshold) + 1 levels. The test therefore relies on
// error, warn, info and debug having the values 0 to 3 in that order; a threshold of warn writes
// only error and warn.
TEST(Logger, writesALineOnlyAtOrAboveTheThreshold) {
  const log_level levels[] = {log_level::error, log_level::warn, log_level::info, log_level::debug};
  for (log_level threshold : levels) {
    std::vector<log_level> written;
    shell::logger log(threshold,
                      [&](log_level level, std::string_view) { written.push_back(level); });
    for (log_level level : levels) {
      log.write(level, "x");
      EXPECT_EQ(log.enabled(level), level <= threshold);
    }
    EXPECT_EQ(written, std::vector<log_level>(levels, levels + static_cast<int>(threshold) + 1));
  }
}

TEST(Logger, anEmptySinkDiscardsAndTheStderrSinkNamesTheLevel) {
  // With an empty sink, every level is reported as disabled, error included, so write calls are
  // dropped.
  shell::logger log(log_level::debug, {});
  EXPECT_FALSE(log.enabled(log_level::error));
  log.error("dropped");  // must not call an empty function

  testing::internal::CaptureStderr();
  shell::logger::stderr_sink(log_level::warn, "disk almost full");
  // The stderr sink writes the level name in upper case inside the bracket and ends the line with
  // a newline.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[shell WARN] disk almost full\n");
}

}  // namespace
