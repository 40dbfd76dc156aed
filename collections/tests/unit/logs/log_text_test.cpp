// What a request can put into the log: the path is written with everything
// that could forge a line, hide text or turn the reader's display around
// escaped as %XX, one escape per byte; so is the cause of a failure.

#include "logs/log_text.hpp"

#include <gtest/gtest.h>

#include "logs/failure_log.hpp"

namespace collections {
namespace {

TEST(LoggablePath, EscapesEveryByteThatIsNotPrintableUtf8) {
  const struct {
    const char* target;
    const char* logged;
  } cases[] = {
      {"/api/invoices/INV-2024-00847", "/api/invoices/INV-2024-00847"},
      {"/api/invoices/P-1?name=Ama%20Owusu", "/api/invoices/P-1"},
      {"/api/invoices/%20P-1%20", "/api/invoices/%20P-1%20"},
      {"/a b", "/a%20b"},
      {"/a\r\n2026-01-01T00:00:00.000Z GET /x", "/a%0D%0A2026-01-01T00:00:00.000Z%20GET%20/x"},
      {"/\x1b[31mred\x7f", "/%1B[31mred%7F"},
      // Printable text in any script stays readable.
      {"/caf\xc3\xa9", "/caf\xc3\xa9"},
      {"/\xe6\x97\xa5\xe6\x9c\xac", "/\xe6\x97\xa5\xe6\x9c\xac"},
      {"/\xf0\x9f\x98\x80", "/\xf0\x9f\x98\x80"},
      // C1 controls: NEL (U+0085) ends a line in some viewers, CSI (U+009B) starts an escape.
      {"/a\xc2\x85"
       "b",
       "/a%C2%85b"},
      {"/\xc2\x9b", "/%C2%9B"},
      // Bidirectional controls reorder what a reader sees.
      {"/\xe2\x80\xaegpj.exe", "/%E2%80%AEgpj.exe"},           // U+202E right-to-left override
      {"/\xe2\x80\xaa", "/%E2%80%AA"},                         // U+202A
      {"/\xd8\x9c", "/%D8%9C"},                                // U+061C Arabic letter mark
      {"/\xe2\x80\x8e\xe2\x80\x8f", "/%E2%80%8E%E2%80%8F"},    // U+200E, U+200F
      {"/\xe2\x81\xa6x\xe2\x81\xa9", "/%E2%81%A6x%E2%81%A9"},  // U+2066 .. U+2069
      // Line and paragraph separators, invisible and look-alike spaces.
      {"/\xe2\x80\xa8", "/%E2%80%A8"},
      {"/\xe2\x80\xa9", "/%E2%80%A9"},
      {"/a\xc2\xa0"
       "b",
       "/a%C2%A0b"},                           // no-break space, which passes for a field gap
      {"/\xe2\x80\x8b", "/%E2%80%8B"},         // zero-width space
      {"/\xef\xbb\xbf", "/%EF%BB%BF"},         // byte order mark
      {"/\xf3\xa0\x80\x81", "/%F3%A0%80%81"},  // U+E0001 language tag
      {"/\xef\xbf\xbf", "/%EF%BF%BF"},         // U+FFFF, a noncharacter
      // Bytes that are not UTF-8 at all.
      {"/\xff", "/%FF"},
      {"/\x80", "/%80"},
      {"/\xc0\xaf", "/%C0%AF"},                // overlong "/"
      {"/\xe0\x80\xaf", "/%E0%80%AF"},         // overlong "/" in three bytes
      {"/\xed\xa0\x80", "/%ED%A0%80"},         // a UTF-16 surrogate
      {"/\xf4\x90\x80\x80", "/%F4%90%80%80"},  // beyond U+10FFFF
      {"/\xe2\x80", "/%E2%80"},                // cut short at the end
      {"/\xe2\x80"
       "A",
       "/%E2%80A"},                       // cut short before ASCII
      {"/\xc3\xc3\xa9", "/%C3\xc3\xa9"},  // a stray lead byte before a valid letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loggable_path(c.target), c.logged) << c.logged;
  }
}

TEST(FailureLine, IsOneLineWithThePathAndTheCauseEscaped) {
  const Millis at = 1'765'872'309'123;  // 2025-12-16T08:05:09.123Z
  EXPECT_EQ(failure_line(at, "GET", "/api/transactions/TXN-1?x=y", 500,
                         "step: no such table: transactions"),
            "2025-12-16T08:05:09.123Z GET /api/transactions/TXN-1 500 failed: step: no such "
            "table: transactions\n");
  EXPECT_EQ(
      failure_line(at, "POST", "/api/transactions", 500, "disk I/O error\nforged \xe2\x80\xae"),
      "2025-12-16T08:05:09.123Z POST /api/transactions 500 failed: disk I/O "
      "error%0Aforged %E2%80%AE\n");

  const auto line = failure_line(at, "GET", "/", 503, std::string(10'000, 'x'));
  EXPECT_EQ(line.size(), std::string("2025-12-16T08:05:09.123Z GET / 503 failed: ").size() +
                             kMaxCauseBytes + std::string("...\n").size());
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

}  // namespace
}  // namespace collections
