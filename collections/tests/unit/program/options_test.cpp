/*
 * Tests parse_options, which turns a command line into options or into a single error text. The
 * tables fix the listen rules: loopback by default, and any other address only with both TLS and
 * token checking. They also fix the database choice and the exact wording of each refusal, which
 * is compared whole.
 */
#include "program/options.hpp"

#include <gtest/gtest.h>

namespace collections {
namespace {

TEST(ParseOptions, DefaultsServeTheDeskOnLoopback) {
  const auto parsed = parse_options({});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.listen.host, "127.0.0.1");
  EXPECT_EQ(parsed.options.listen.port, 8787);
  EXPECT_EQ(parsed.options.allowed_origins, std::vector<std::string>{"zuvo://localhost"});
  EXPECT_FALSE(parsed.options.tls());
  EXPECT_FALSE(parsed.options.seed_demo);
}

TEST(ParseOptions, ListenAddressesAndTheLoopbackRule) {
  const struct {
    std::vector<std::string> args;
    std::string host;  // empty when refused
  } cases[] = {
      {{"--listen", "127.0.0.1:9000"}, "127.0.0.1"},
      {{"--listen", "127.8.9.10:9000"}, "127.8.9.10"},
      {{"--listen", "localhost:9000"}, "127.0.0.1"},
      {{"--listen", "[::1]:9000"}, "::1"},
      {{"--listen", "0.0.0.0:9000"}, ""},
      {{"--listen", "::1:9000"}, ""},
      // Off loopback only with tokens checked, and then over TLS.
      {{"--listen", "0.0.0.0:9000", "--tls-cert", "c", "--tls-key", "k"}, ""},
      {{"--listen", "0.0.0.0:9000", "--token-issuer", "i", "--token-audience", "a", "--jwks", "j"},
       ""},
      {{"--listen", "0.0.0.0:9000", "--tls-cert", "c", "--tls-key", "k", "--token-issuer", "i",
        "--token-audience", "a", "--jwks", "j"},
       "0.0.0.0"},
      {{"--listen", "[::]:443", "--tls-cert", "c", "--tls-key", "k", "--token-issuer", "i",
        "--token-audience", "a", "--jwks", "j"},
       "::"},
      {{"--listen", "127.0.0.1:"}, ""},
      {{"--listen", "127.0.0.1:-1"}, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_options(c.args);
    // A refused command line compares as an empty host, so a case passes only if the parser
    // refuses exactly the lines expected to be refused. The listen value labels a failure.
    EXPECT_EQ(parsed.error.empty() ? parsed.options.listen.host : "", c.host) << c.args[1];
  }
}

// Giving --allow-origin replaces the default origin rather than adding to it, and the list keeps
// command-line order.
TEST(ParseOptions, AllowedOriginsReplaceTheDefaultInOrder) {
  const auto parsed = parse_options({"--allow-origin", "http://127.0.0.1:5173", "--allow-origin",
                                     "zuvo://localhost", "--allow-origin", "https://[::1]:8443"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.allowed_origins,
            (std::vector<std::string>{"http://127.0.0.1:5173", "zuvo://localhost",
                                      "https://[::1]:8443"}));
}

// checks_tokens is false by default and becomes true once issuer, audience and key file are all
// given, in any order.
TEST(ParseOptions, TheTokenOptionsTurnTokenCheckingOn) {
  EXPECT_FALSE(parse_options({}).options.checks_tokens());
  const auto parsed = parse_options({"--jwks", "keys.json", "--token-audience", "zuvo-collections",
                                     "--token-issuer", "https://auth.example/oidc"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.checks_tokens());
  EXPECT_EQ(parsed.options.token_issuer, "https://auth.example/oidc");
  EXPECT_EQ(parsed.options.token_audience, "zuvo-collections");
  EXPECT_EQ(parsed.options.jwks, "keys.json");
}

// A plain path keeps SQLite with a pool of 8 and a 10-second timeout. A multi-host URI with query
// parameters and a URI with an empty host both select Postgres, keep the URI unchanged and take
// the given pool and timeout.
TEST(ParseOptions, APostgresUriChoosesPostgresWithItsPoolAndTimeout) {
  const auto sqlite = parse_options({"--database", "var/c.db"});
  ASSERT_EQ(sqlite.error, "");
  EXPECT_FALSE(sqlite.options.postgres());
  EXPECT_EQ(sqlite.options.database_pool, 8u);
  EXPECT_EQ(sqlite.options.statement_timeout, 10);
  for (const std::string uri : {"postgresql://zuvo:pw@db1:5432,db2:5432/collections"
                                "?target_session_attrs=read-write&connect_timeout=3",
                                "postgres:///collections"}) {
    const auto parsed =
        parse_options({"--database", uri, "--database-pool", "16", "--statement-timeout", "30"});
    ASSERT_EQ(parsed.error, "") << uri;
    EXPECT_TRUE(parsed.options.postgres());
    EXPECT_EQ(parsed.options.database, uri);
    EXPECT_EQ(parsed.options.database_pool, 16u);
    EXPECT_EQ(parsed.options.statement_timeout, 30);
  }
}

TEST(ParseOptions, RefusedCommandLinesNameTheirFault) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      // An unknown option is named as unknown, with or without a word after it.
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus", "1"}, "unknown option --bogus"},
      {{"--seed", "demo", "--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"stray"}, "unknown argument stray"},
      {{"--listen"}, "--listen needs a value"},
      {{"--seed", "demo", "--database"}, "--database needs a value"},
      {{"--seed", "other"}, "--seed knows only the data set \"demo\""},
      {{"--tls-cert", "c"}, "--tls-cert and --tls-key go together"},
      {{"--jwks", "j"},
       "--token-issuer, --token-audience and --jwks go together: --token-issuer and "
       "--token-audience are missing"},
      {{"--token-issuer", "i", "--jwks", "j"},
       "--token-issuer, --token-audience and --jwks go together: --token-audience is missing"},
      {{"--token-audience", "a", "--token-issuer", "i"},
       "--token-issuer, --token-audience and --jwks go together: --jwks is missing"},
      {{"--token-issuer", "", "--token-audience", "a", "--jwks", "j"},
       "--token-issuer needs a value"},
      {{"--listen", "0.0.0.0:9000"},
       "an unauthenticated service is never reachable from the network: give --token-issuer, "
       "--token-audience and --jwks to listen on 0.0.0.0"},
      {{"--listen", "0.0.0.0:9000", "--tls-cert", "c", "--tls-key", "k"},
       "an unauthenticated service is never reachable from the network: give --token-issuer, "
       "--token-audience and --jwks to listen on 0.0.0.0"},
      {{"--database-pool", "0"}, "--database-pool wants a number from 1 to 256"},
      {{"--database-pool", "257"}, "--database-pool wants a number from 1 to 256"},
      {{"--database-pool", "8x"}, "--database-pool wants a number from 1 to 256"},
      {{"--statement-timeout", "0"},
       "--statement-timeout wants a number of seconds from 1 to 3600"},
      {{"--statement-timeout", "1.5"},
       "--statement-timeout wants a number of seconds from 1 to 3600"},
      {{"--listen", "[::]:9000", "--token-issuer", "i", "--token-audience", "a", "--jwks", "j"},
       "plain HTTP is served only on a loopback address; give --tls-cert and --tls-key to listen "
       "on ::"},
  };
  // The whole error text must match, so any change of wording in the parser shows up here.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_options(c.args).error, c.error) << c.args[0];
  }
}

}  // namespace
}  // namespace collections
