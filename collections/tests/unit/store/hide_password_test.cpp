/*
 * Tests the Postgres URI helpers: is_postgres_uri tells a server URI from a file path, and
 * hide_password masks the URI's password wherever it appears in a text.
 */
#include <gtest/gtest.h>

#include "store/postgres/pg_connection.hpp"

namespace collections {
namespace {

TEST(IsPostgresUri, OnlyThePostgresSchemesNameADatabaseServer) {
  EXPECT_TRUE(is_postgres_uri("postgresql://db/c"));
  EXPECT_TRUE(is_postgres_uri("postgres:///c"));
  EXPECT_FALSE(is_postgres_uri("var/postgresql://c.db"));
  EXPECT_FALSE(is_postgres_uri("postgresql:c"));
  EXPECT_FALSE(is_postgres_uri("collections.db"));
}

// The password is masked in the userinfo and in a password query parameter, and its
// percent-decoded form is masked too. A URI with no password or an empty one leaves the text as it
// is.
TEST(HidePassword, NoPasswordOfTheUriSurvivesInAText) {
  const struct {
    std::string uri, text, hidden;
  } cases[] = {
      {"postgresql://zuvo:s3cret@db:5432/c", "database postgresql://zuvo:s3cret@db:5432/c",
       "database postgresql://zuvo:***@db:5432/c"},
      {"postgres://zuvo:p%40ss@db/c", "postgres://zuvo:p%40ss@db/c said p@ss",
       "postgres://zuvo:***@db/c said ***"},
      {"postgresql://db/c?sslmode=require&password=hunter2", "postgresql://db/c?password=hunter2",
       "postgresql://db/c?password=***"},
      {"postgresql://zuvo@db/c", "postgresql://zuvo@db/c", "postgresql://zuvo@db/c"},
      {"postgresql://zuvo:@db/c", "postgresql://zuvo:@db/c", "postgresql://zuvo:@db/c"},
      {"var/collections.db", "var/collections.db", "var/collections.db"},
  };
  for (const auto& c : cases) EXPECT_EQ(hide_password(c.text, c.uri), c.hidden) << c.uri;
}

}  // namespace
}  // namespace collections
