// Parsing the package version.
#include <gtest/gtest.h>

#include "shell/package_info.hpp"

namespace {

// Each accepted text must print back character for character. "0.1.0" is also checked field by
// field, with an empty pre-release and an empty build.
TEST(semver, parses_versions_and_prints_them_back) {
  for (const char* text : {"0.1.0", "10.20.30", "1.0.0-rc.1", "1.0.0+build.5", "1.2.3-a-b.0+x"}) {
    const auto v = shell::parse_semver(text);
    ASSERT_TRUE(v.ok()) << text;
    EXPECT_EQ(v->to_string(), text);
  }
  const auto v = shell::parse_semver("0.1.0");
  EXPECT_EQ(*v, (shell::semver{0, 1, 0, "", ""}));
}

// Refused inputs include a wrong number of parts, a leading zero, empty parts or tags, non-ASCII
// text, surrounding spaces, a sign, and a number too large to hold.
TEST(semver, refuses_malformed_versions) {
  for (const char* text :
       {"", "0.1", "0.1.0.0", "01.1.0", "1..0", "a.b.c", "1.0.0-", "1.0.0+", "1.0.0-a..b",
        "1.0.0-ä", " 1.0.0", "1.0.0 ", "-1.0.0", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(shell::parse_semver(text).ok()) << text;
  }
}

}  // namespace
