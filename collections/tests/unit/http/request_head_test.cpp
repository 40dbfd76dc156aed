// Reading a request's head: hosts, absolute-form targets, and how many
// connections fit under an open-file limit.

#include "http/request_head.hpp"

#include <gtest/gtest.h>

#include "http/connection_registry.hpp"
#include "program/open_files.hpp"

namespace collections {
namespace {

// Hosts may be registered names with "-", "_" and "~", IPv4 with a port, or bracketed IPv6, and an
// empty port after a colon passes. Refused: an empty host, empty or malformed brackets, spaces,
// "/", userinfo, a second port, six port digits, and non-ASCII bytes.
TEST(RequestHead, HostsAreUriHostsWithAnOptionalPort) {
  const struct {
    const char* host;
    bool valid;
  } cases[] = {
      {"localhost", true}, {"a.b-c_d~e", true}, {"127.0.0.1:8787", true},
      {"[::1]", true},     {"[::1]:80", true},  {"host:", true},
      {"", false},         {":80", false},      {"[]", false},
      {"[::1", false},     {"[::1]x", false},   {"[::g]", false},
      {"a b", false},      {"a/b", false},      {"u@a", false},
      {"a:80:80", false},  {"a:123456", false}, {"\xc3\xa9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_host(c.host), c.valid) << c.host;
}

// nullopt means the target is not absolute-form and stays as it is. An empty string means the
// absolute form is refused: a scheme other than http or https (matched in any case), userinfo, or
// an empty host. An absolute target keeps its path and query with the encoding untouched, and a
// missing path becomes "/".
TEST(RequestHead, AnAbsoluteFormTargetBecomesItsPathAndQuery) {
  const struct {
    const char* target;
    std::optional<std::string> origin_form;
  } cases[] = {
      {"/api/summary", std::nullopt},
      {"*", std::nullopt},
      {"http://h/api/summary", "/api/summary"},
      {"HTTPS://h:1/api/invoices/a%2Fb?x=1", "/api/invoices/a%2Fb?x=1"},
      {"http://h", "/"},
      {"http://h?x", "/?x"},
      {"ftp://h/api/summary", ""},
      {"http://u@h/api/summary", ""},
      {"http:///api/summary", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_form_of(c.target), c.origin_form) << c.target;
}

TEST(OpenFiles, ConnectionsAreCappedBelowTheOpenFileLimit) {
  // Under the common soft limit there is room for the database and the eviction slack.
  const auto under_1024 = connection_capacity(4096, 1024, 2);
  // The capacity, plus the registry's eviction slack, plus 12 more, must stay below the limit of
  // 1024, and still leave more than 800 connections.
  EXPECT_LT(under_1024 + ConnectionRegistry::kEvictionSlack + 3 * 4, 1024u);
  EXPECT_GT(under_1024, 800u);
  // A small first argument is returned as it is under a very large limit, and a limit of 10 still
  // leaves one connection rather than none.
  EXPECT_EQ(connection_capacity(100, 1 << 20, 2), 100u);
  EXPECT_EQ(connection_capacity(4096, 10, 2), 1u);
}

}  // namespace
}  // namespace collections
