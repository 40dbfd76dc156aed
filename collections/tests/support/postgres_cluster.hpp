#pragma once
// A throwaway PostgreSQL 15 cluster for tests: initdb in a temporary folder,
// run by the unprivileged postgres user when the test runs as root, listening
// on a free loopback port and on a Unix socket in that folder, with fsync on
// as in production. One cluster serves a whole test binary; each test takes a
// fresh database of its own from it.
//
// The postmaster is stopped by its PID when the cluster is destroyed, at exit
// and from the GoogleTest environment; it also gets SIGQUIT (an immediate
// stop) when the test process dies without cleaning up.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace collections::testing {

/// A database of the cluster: its name and its connection URI.
struct TestDatabase {
  std::string name;
  std::string uri;
};

class PostgresCluster {
 public:
  /// Creates and starts the cluster; throws with initdb's or the server's
  /// output when either fails, or when it does not accept connections in time.
  PostgresCluster();
  ~PostgresCluster();  // stops the server and removes the folder
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  /// A new empty database, made from template0.
  TestDatabase create_database();
  /// The connection URI of database name (as the superuser postgres).
  std::string uri(const std::string& database) const;
  /// Runs SQL in database name; returns the first column of the first row, if any.
  std::string query(const std::string& database, const std::string& sql) const;

  /// Stops the server (fast shutdown: sessions are ended) and waits, bounded.
  void stop();
  /// Starts it again on the same port and data.
  void start();
  [[nodiscard]] bool running() const { return pid_ > 0; }

  [[nodiscard]] unsigned short port() const { return port_; }
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  /// The server's log so far.
  [[nodiscard]] std::string log() const;

 private:
  std::filesystem::path folder_;
  unsigned short port_ = 0;
  pid_t pid_ = -1;
  int databases_ = 0;
};

/// The cluster of this test binary, started on first use and stopped at exit.
PostgresCluster& shared_cluster();

/// A loopback TCP port that nothing listens on at the moment of the call.
unsigned short free_loopback_port();

}  // namespace collections::testing
