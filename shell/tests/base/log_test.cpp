/*
 * Tests shell::logger: only levels at or above its threshold reach the sink, an empty sink
 * disables every level, and the stderr sink writes each line in a fixed format. It also tests
 * escape_for_log, which makes control bytes and backslashes visible as escapes.
 */
#include "shell/log.hpp"

#include <gtest/gtest.h>

namespace {

using shell::log_level;

TEST(Logger, writesALineOnlyAtOrAboveTheThreshold) {
  const log_level levels[] = {log_level::error, log_level::warn, log_level::info, log_level::debug};
  for (log_level threshold : levels) {
    std::vector<log_level> written;
    shell::logger log(threshold,
                      [&](log_level level, std::string_view) { written.push_back(level); });
    for (log_level level : levels) {
      log.write(level, "x");
      // Levels are ordered from error to debug, so level <= threshold means at least as severe as
      // the threshold.
      EXPECT_EQ(log.enabled(level), level <= threshold);
    }
    // The written levels must be the prefix of levels up to the threshold's index; for example,
    // info at index 2 gives error, warn, info. This relies on the enum values running 0 to 3 in
    // this order.
    EXPECT_EQ(written, std::vector<log_level>(levels, levels + static_cast<int>(threshold) + 1));
  }
}

TEST(Logger, anEmptySinkDiscardsAndTheStderrSinkNamesTheLevel) {
  shell::logger log(log_level::debug, {});
  // With an empty sink no level is enabled, not even error, so writes are skipped.
  EXPECT_FALSE(log.enabled(log_level::error));
  log.error("dropped");  // must not call an empty function

  testing::internal::CaptureStderr();
  // Called without an instance; each line is "[shell LEVEL] text" followed by a newline.
  shell::logger::stderr_sink(log_level::warn, "disk almost full");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[shell WARN] disk almost full\n");
}

TEST(EscapeForLog, writesControlBytesAndBackslashesAsEscapes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"assets/caf\xc3\xa9 1.js", "assets/caf\xc3\xa9 1.js"},  // printable and UTF-8 kept
      {"a\nb", R"(a\nb)"},
      {"a\r\n", R"(a\r\n)"},
      {"\t", R"(\t)"},
      {std::string("a\0b", 3), R"(a\x00b)"},
      {"\x01\x1f\x7f", R"(\x01\x1f\x7f)"},
      {"\x1b[31m", R"(\x1b[31m)"},
      {R"(a\nb)", R"(a\\nb)"},  // a backslash and an n stay told apart from a newline
      {R"(\x00)", R"(\\x00)"},
      {"\x80\xff", "\x80\xff"},
      {"", ""},
  };
  // Printable bytes, UTF-8 and bytes from 0x80 up pass through unchanged. Newline, carriage return
  // and tab get letter escapes, and other control bytes and DEL become \x with two lower-case hex
  // digits. A backslash is doubled, so escaped output can be read back without ambiguity.
  for (const auto& [text, expected] : cases) EXPECT_EQ(shell::escape_for_log(text), expected);
}

}  // namespace
