// Which ids a request keeps from its client: those that are safe in a header
// and a log line, and short.

#include "http/request_id.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace collections {
namespace {

TEST(RequestId, KeepsASafeShortIdAndReplacesAnyOther) {
  const struct {
    std::string offered;
    bool kept;
  } cases[] = {
      {"6f1c0a9e-2b7d-4c58-a1e3-f09b7d2c4e61", true},
      {"desk:retry.2/a+b=c_d", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"two words", false},
      {"quote\"", false},
      {"back\\slash", false},
      {"line\nbreak", false},
      {"tab\t", false},
      {"caf\xc3\xa9", false},
      {std::string("nul\0x", 5), false},
      {"semi;colon", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(well_formed_request_id(c.offered), c.kept) << c.offered;
    EXPECT_EQ(request_id_for(c.offered) == c.offered, c.kept) << c.offered;
  }
}

TEST(RequestId, FreshIdsAreHexAndDoNotRepeat) {
  std::set<std::string> seen;
  const std::regex hex("[0-9a-f]{32}");
  for (int i = 0; i < 1000; ++i) {
    const auto id = new_request_id();
    EXPECT_TRUE(std::regex_match(id, hex)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace collections
