#pragma once
// The command line of zuvo-collections.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "http/listen_address.hpp"
#include "logs/log_format.hpp"

namespace collections {

struct Options {
  ListenAddress listen{"127.0.0.1", 8787};
  /// A SQLite file path, or a PostgreSQL connection URI (postgresql://…).
  std::string database = "collections.db";
  /// PostgreSQL only: connections to the database, and the threads that use them.
  std::size_t database_pool = 8;
  /// PostgreSQL only: the longest a statement may run, in seconds.
  int statement_timeout = 10;
  std::vector<std::string> allowed_origins;  // the desk's origin when none is given
  bool seed_demo = false;
  std::string tls_cert;
  std::string tls_key;
  /// Bearer tokens: all three are given, or none (then no token is checked).
  std::string token_issuer;
  std::string token_audience;
  std::string jwks;
  int threads = 2;
  /// Connections held at once; lowered at start to fit the open-file limit.
  std::size_t max_connections = 4096;
  /// How long a stop signal waits for the requests under way: longer than
  /// any answer takes (a payment waits at most a few seconds on its
  /// database), shorter than a supervisor's patience (systemd: 90 s).
  std::chrono::seconds drain_timeout{20};
  /// Where GET /metrics is served, on a listener of its own; none by default.
  std::optional<ListenAddress> metrics_listen;
  LogFormat log_format = LogFormat::plain;
  bool help = false;

  [[nodiscard]] bool tls() const { return !tls_cert.empty(); }
  [[nodiscard]] bool postgres() const;
  [[nodiscard]] bool checks_tokens() const { return !jwks.empty(); }
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is usable
};

/// Reads the arguments after the program name, and checks them together:
/// certificate and key come as a pair, the three token options come
/// together, a service that checks no tokens listens only on a loopback
/// address, and so does plain HTTP.
ParsedOptions parse_options(const std::vector<std::string>& args);

/// "HOST:PORT" or "[IPv6]:PORT"; "localhost" means 127.0.0.1.
std::optional<ListenAddress> parse_listen(const std::string& text);

bool is_loopback(const ListenAddress& address);

/// The --help text.
std::string usage();

}  // namespace collections
