/*
 * Turns command-line arguments into Options. Each option name is matched against kValueOptions,
 * and its value is parsed and range-checked by that option's branch. After the loop, options are
 * checked against each other (the TLS pair, the token trio, the loopback rules) before defaults
 * are filled in. The first problem ends parsing with a one-line message in ParsedOptions::error.
 * --help, met before any problem, ends it at once. parse_listen serves both the listen and the
 * metrics addresses.
 */
#include "program/options.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

#include "api/cors.hpp"
#include "store/postgres/pg_connection.hpp"
#include "store/sqlite/database_claim.hpp"

namespace collections {
namespace {

// Lists every option that takes a value. parse_options refuses any name not listed here, so a new
// option needs an entry here as well as a branch that reads its value.
constexpr std::string_view kValueOptions[] = {
    "--listen",         "--database",       "--allow-origin",  "--seed",
    "--tls-cert",       "--tls-key",        "--threads",       "--max-connections",
    "--token-issuer",   "--token-audience", "--jwks",          "--drain-timeout",
    "--metrics-listen", "--log-format",     "--database-pool", "--statement-timeout"};

// Why the token options cannot be used as given, or nullopt when they can:
// all three or none.
std::optional<std::string> token_options_problem(const Options& o) {
  // Counts the options given and names the missing ones. With only --jwks, count is 1 and missing
  // is "--token-issuer and --token-audience", so the message ends "are missing". With two given,
  // the single missing one takes "is".
  const std::pair<const char*, bool> given[] = {{"--token-issuer", !o.token_issuer.empty()},
                                                {"--token-audience", !o.token_audience.empty()},
                                                {"--jwks", !o.jwks.empty()}};
  std::string missing;
  int count = 0;
  for (const auto& [name, present] : given) {
    count += present;
    if (!present) missing += std::string(missing.empty() ? "" : " and ") + name;
  }
  if (count == 0 || count == 3) return std::nullopt;
  return "--token-issuer, --token-audience and --jwks go together: " + missing +
         (count == 2 ? " is" : " are") + " missing";
}

// Accepts digits only, covering the whole text, up to 65535: "8080" gives 8080, while "", "8080x"
// and "70000" give nothing. Port 0 passes here.
std::optional<unsigned short> parse_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<unsigned short>(value);
}

// A whole number from low to high, or nothing.
std::optional<std::size_t> parse_count(std::string_view text, std::size_t low, std::size_t high) {
  // Both bounds are inclusive: parse_count("3600", 1, 3600) gives 3600 and "0" gives nothing.
  // Trailing text, or a number too big for size_t, fails the same way.
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) {
    return std::nullopt;
  }
  return n;
}

}  // namespace

std::optional<ListenAddress> parse_listen(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = text.substr(0, colon);
  const auto port = parse_port(std::string_view(text).substr(colon + 1));
  if (!port) return std::nullopt;
  // Requires more than the two brackets: "[]" is left as it is and then fails as an address.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return std::nullopt;  // an IPv6 address needs its brackets
  }
  if (host == "localhost") host = "127.0.0.1";
  boost::system::error_code ec;
  boost::asio::ip::make_address(host, ec);
  if (ec) return std::nullopt;
  return ListenAddress{host, *port};
}

// An address that does not parse counts as not loopback, so the stricter rules apply to it.
bool is_loopback(const ListenAddress& address) {
  boost::system::error_code ec;
  const auto ip = boost::asio::ip::make_address(address.host, ec);
  return !ec && ip.is_loopback();
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  auto& o = parsed.options;
  // Records the message and returns a copy of parsed, so each check can simply return fail(...).
  const auto fail = [&](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // --help wins only when it comes before any bad argument: "--help --bogus" shows help, while
    // "--bogus --help" fails on --bogus.
    if (name == "--help" || name == "-h") {
      o.help = true;
      return parsed;
    }
    // Every option but --help takes a value: an unknown name is refused as
    // such before its value is looked for, wherever it stands.
    if (std::ranges::find(kValueOptions, name) == std::end(kValueOptions)) {
      // The leading dash decides the wording: "--port" is an unknown option, "8080" an unknown
      // argument.
      return fail((name.starts_with("-") ? "unknown option " : "unknown argument ") + name);
    }
    // An option given as the last argument has no value, so "--listen" alone fails here.
    if (i + 1 >= args.size()) return fail(name + " needs a value");
    const std::string& value = args[++i];
    if (name == "--listen") {
      const auto listen = parse_listen(value);
      if (!listen) return fail("--listen wants HOST:PORT with an IP address, not " + value);
      o.listen = *listen;
    } else if (name == "--database") {
      // A PostgreSQL URI goes to libpq as it is; libpq says what is wrong with it.
      if (!is_postgres_uri(value)) {
        if (auto problem = database_name_problem(value)) return fail("--database: " + *problem);
      }
      o.database = value;
    } else if (name == "--allow-origin") {
      if (auto problem = check_origin_syntax(value)) return fail("--allow-origin: " + *problem);
      // Origins accumulate in order. The default desk origin is added after the loop, and only
      // when none were given.
      o.allowed_origins.push_back(value);
    } else if (name == "--seed") {
      if (value != "demo") return fail("--seed knows only the data set \"demo\"");
      o.seed_demo = true;
    } else if (value.empty() &&
               (name == "--token-issuer" || name == "--token-audience" || name == "--jwks")) {
      // This check sits before the branches that store these three options. An empty issuer,
      // audience or JWKS path is therefore refused rather than stored empty, which
      // token_options_problem would read as not given.
      return fail(name + " needs a value");
    } else if (name == "--token-issuer") {
      o.token_issuer = value;
    } else if (name == "--token-audience") {
      o.token_audience = value;
    } else if (name == "--jwks") {
      o.jwks = value;
    } else if (name == "--tls-cert") {
      o.tls_cert = value;
    } else if (name == "--tls-key") {
      o.tls_key = value;
    } else if (name == "--threads") {
      // Read with parse_port, then narrowed to 1 to 64, so "0" and "65" are refused.
      const auto n = parse_port(value);
      if (!n || *n < 1 || *n > 64) return fail("--threads wants a number from 1 to 64");
      o.threads = *n;
    } else if (name == "--max-connections") {
      const auto n = parse_count(value, 1, 1'000'000);
      if (!n) return fail("--max-connections wants a number from 1 to 1000000");
      o.max_connections = *n;
    } else if (name == "--drain-timeout") {
      const auto n = parse_count(value, 1, 3600);
      if (!n) return fail("--drain-timeout wants seconds from 1 to 3600");
      o.drain_timeout = std::chrono::seconds(*n);
    } else if (name == "--metrics-listen") {
      const auto metrics = parse_listen(value);
      // Unlike --listen, a metrics address may not use port 0.
      if (!metrics || metrics->port == 0) {
        return fail("--metrics-listen wants HOST:PORT with an IP address and a port, not " + value);
      }
      o.metrics_listen = *metrics;
    } else if (name == "--log-format") {
      if (value != "plain" && value != "json") return fail("--log-format is plain or json");
      o.log_format = value == "json" ? LogFormat::json : LogFormat::plain;
    } else if (name == "--database-pool") {
      const auto n = parse_count(value, 1, 256);
      if (!n) return fail("--database-pool wants a number from 1 to 256");
      o.database_pool = *n;
    } else if (name == "--statement-timeout") {
      const auto n = parse_count(value, 1, 3600);
      if (!n) return fail("--statement-timeout wants a number of seconds from 1 to 3600");
      // The cast stays in range because parse_count has capped the value at 3600.
      o.statement_timeout = static_cast<int>(*n);
    }
  }
  // Either both TLS files or neither: a certificate without a key, or a key without a certificate,
  // is refused.
  if (o.tls_cert.empty() != o.tls_key.empty()) {
    return fail("--tls-cert and --tls-key go together");
  }
  if (auto problem = token_options_problem(o)) return fail(*problem);
  if (!o.checks_tokens() && !is_loopback(o.listen)) {
    return fail(
        "an unauthenticated service is never reachable from the network: give --token-issuer, "
        "--token-audience and --jwks to listen on " +
        o.listen.host);
  }
  if (!o.tls() && !is_loopback(o.listen)) {
    return fail(
        "plain HTTP is served only on a loopback address; give --tls-cert and --tls-key "
        "to listen on " +
        o.listen.host);
  }
  // Filled only now, so a given --allow-origin replaces the default rather than adding to it.
  if (o.allowed_origins.empty()) o.allowed_origins.emplace_back(kDeskOrigin);
  return parsed;
}

// Decided by the text of database alone, the same test that --database parsing uses.
bool Options::postgres() const { return is_postgres_uri(database); }

// A raw string that main prints as it stands for --help. Its claims about defaults and rules
// should match the checks in parse_options.
std::string usage() {
  return R"(Usage: zuvo-collections [options]

The reference Collections service of Orvu ZUVO Agent Desktop: invoices,
payments and receipts over HTTP(S) with JSON, kept in one SQLite file or in a
PostgreSQL database that several instances may share.

Options:
  --listen HOST:PORT     address to listen on (default 127.0.0.1:8787); HOST is
                         an IPv4 address, [IPv6] or localhost; port 0 picks a
                         free port, printed at start-up
  --database PATH        SQLite database file, created when missing
                         (default collections.db); a plain file path, not
                         :memory: or a file: URI. One process at a time: it
                         holds a lock on PATH-lock beside the file, and a file
                         of another program is refused untouched
  --database URI         or a PostgreSQL database: postgresql://… or
                         postgres://…, given to libpq as it is (several
                         hosts, target_session_attrs=read-write, sslmode,
                         connect_timeout, default 5 s here). The password
                         comes from the URI or from PGPASSFILE (~/.pgpass),
                         and is never logged. Several instances may share
                         one database; the first to start creates the schema
  --database-pool N      PostgreSQL: connections to the database, and the
                         threads that do the service's database work on
                         them (default 8)
  --statement-timeout S  PostgreSQL: a statement still running after S
                         seconds is ended, and its request answered 503
                         (default 10)
  --allow-origin ORIGIN  a web origin that may call the service from a browser,
                         such as zuvo://localhost; repeat for more. When given,
                         the list replaces the default, which is the desk's own
                         origin zuvo://localhost
  --seed demo            fill an empty database with the demo invoices
                         INV-2024-00001 upward; a database that already holds
                         invoices is left alone
  --tls-cert FILE        serve HTTPS with this PEM certificate (chain)
  --tls-key FILE         and this PEM private key; both are required to listen
                         on anything but a loopback address
  --token-issuer ISSUER  require on every /api/ request (but a CORS preflight)
                         the header Authorization: Bearer TOKEN, a JWT signed
                         RS256 or ES256 by a key of the --jwks set, unexpired
                         (60 s leeway), whose iss is exactly ISSUER
  --token-audience AUD   and whose aud is AUD or an array holding it. A payment
                         must name the token's preferred_username as agent
  --jwks FILE            the token authority's public keys, a JSON Web Key Set
                         (RSA and EC P-256 keys, each with a kid); read again
                         on SIGHUP. The three token options go together, and
                         are required to listen on anything but a loopback
                         address (then with --tls-cert and --tls-key too)
  --threads N            I/O threads (default 2)
  --max-connections N    connections held at once (default 4096, lowered to
                         fit the open-file limit, whose soft value is raised
                         to the hard one at start); when all are taken, the
                         one idle longest is closed to let a newcomer in
  --drain-timeout SECS   how long SIGTERM or SIGINT waits for the requests
                         under way before stopping (default 20)
  --metrics-listen HOST:PORT
                         serve GET /metrics (Prometheus text format) on a
                         listener of its own; off by default
  --log-format FORMAT    plain (default) or json: one JSON object per line
  -h, --help             show this text

Endpoints: GET /api/invoices/{invoice number or patient ID},
GET /api/transactions (today, UTC, latest first), POST /api/transactions,
GET /api/transactions/{TXN id}, GET /api/summary; and, without a token,
GET /healthz (200 while the process serves) and GET /readyz (200 when the
database answers and the service is not stopping, else 503).
SIGTERM or SIGINT stops it: /readyz answers 503 and no new connection is
taken at once, idle connections are closed, and the requests under way are
answered (within --drain-timeout) before it exits with status 0.
SIGHUP reads the --jwks file again: a usable set replaces the keys in use
(the count goes to standard output), a bad one leaves them in place (the
cause goes to standard error).

Log: one line per answered request goes to standard output (UTC time,
method, path without its query, status, duration, request id), written a few
times a second, with the service's own notes (seeding, listening, stopping).
The cause of every answer of status 500 or above goes to standard error at
once, as does the reason when it cannot start (exit status 1; 2 for an
unusable command line). Every request has an id: its X-Request-Id when that is
1 to 64 letters, digits or - _ . : / + =, else a new one; it comes back in the
answer's X-Request-Id. Request bodies and what the records hold (patients'
names) are never logged, nor are tokens, the Authorization header or the
database password; a path is, but an invoice lookup by anything else than an
invoice number (a patient ID) is written as /api/invoices/{id}. When the
PostgreSQL database cannot be reached or does not answer in time, requests
that need it are answered 503 with Retry-After; the service uses the database
again as soon as it is back.
)";
}

}  // namespace collections
