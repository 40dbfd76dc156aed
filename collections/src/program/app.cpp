#include "program/app.hpp"

#include <prometheus/exposer.h>
#include <prometheus/registry.h>

#include <boost/asio/ssl/context.hpp>
#include <csignal>
#include <memory>
#include <optional>

#include "api/api.hpp"
#include "api/health.hpp"
#include "api/routes.hpp"
#include "http/server.hpp"
#include "logs/access_log.hpp"
#include "logs/failure_log.hpp"
#include "metrics/metrics.hpp"
#include "payments/seed.hpp"
#include "payments/service.hpp"
#include "program/database_threads.hpp"
#include "program/open_files.hpp"
#include "program/open_store.hpp"
#include "sign_in/bearer_guard.hpp"
#include "sign_in/token_keys.hpp"
#include "store/postgres/pg_connection.hpp"

namespace collections {
namespace {

namespace ssl = boost::asio::ssl;

std::optional<ssl::context> tls_context(const Options& options) {
  if (!options.tls()) return std::nullopt;
  std::optional<ssl::context> context(std::in_place, ssl::context::tls_server);
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                       ssl::context::single_dh_use);
  context->use_certificate_chain_file(options.tls_cert);
  context->use_private_key_file(options.tls_key, ssl::context::pem);
  return context;
}

// A new key set replaces the one in use; a bad one leaves it, and says why at once.
void reload_keys(TokenKeys& keys, AccessLog& log) {
  const auto reload = keys.reload();
  if (reload.ok) {
    log.note("SIGHUP: " + reload.message);
  } else {
    log_service_error("SIGHUP: " + reload.message);
  }
}

// The metrics listener: its own port, its own threads, so that a scrape
// never waits behind the desk's requests nor they behind it.
std::unique_ptr<prometheus::Exposer> serve_metrics(const ListenAddress& at, Metrics& metrics,
                                                   AccessLog& log) {
  const bool v6 = at.host.find(':') != std::string::npos;
  const auto address = (v6 ? "[" + at.host + "]" : at.host) + ":" + std::to_string(at.port);
  auto exposer = std::make_unique<prometheus::Exposer>(address, 1);
  exposer->RegisterCollectable(metrics.registry());
  log.note("metrics on http://" + address + "/metrics");
  return exposer;
}

}  // namespace

int run_service(const Options& options) {
  // A client that hangs up mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  use_failure_log_format(options.log_format);
  try {
    // The certificate first: a start-up that fails should not leave a new database behind.
    auto tls = tls_context(options);
    std::optional<TokenKeys> keys;
    if (options.checks_tokens()) keys.emplace(options.jwks);
    AccessLog log(options.log_format);
    Metrics metrics;
    const auto store = open_store(options);
    if (options.seed_demo) {
      const int added = seed_demo(*store);
      log.note(added ? "seeded " + std::to_string(added) + " demo invoices"
                     : "seed skipped: the database already holds invoices");
    }
    CollectionsService service(*store);
    // A SQLite file takes one write at a time, on one thread, and reads on
    // the I/O threads (a read is a few microseconds from the page cache). A
    // PostgreSQL database is a round trip away: all its work, reads too, goes
    // to the threads that hold its connections.
    DatabaseThreads database_threads(options.postgres() ? options.database_pool : 1, metrics);
    const auto on_database_thread = [&database_threads](std::function<void()> job) {
      database_threads.post(std::move(job));
    };
    Routes routes(service, on_database_thread, metrics,
                  options.postgres() ? Routes::RunOnStore(on_database_thread) : nullptr);
    std::optional<BearerGuard> guard;
    if (keys) {
      guard.emplace(*keys, TokenRules{options.token_issuer, options.token_audience}, metrics);
      log.note("checking bearer tokens of issuer " + options.token_issuer + " for audience " +
               options.token_audience + " with " + describe(*keys->current()) + " from " +
               options.jwks);
    }
    // Ready while a read of the database succeeds: the service can answer.
    Health health([&store] {
      static_cast<void>(store->invoice("INV-0000-00000"));
      return true;
    });
    Api api(routes, CorsPolicy(options.allowed_origins), guard ? &*guard : nullptr, health,
            metrics);
    const auto open_files = raise_open_file_limit();
    const auto max_connections =
        connection_capacity(options.max_connections, open_files, options.threads);
    std::function<void()> on_hangup;
    if (keys) on_hangup = [&keys, &log] { reload_keys(*keys, log); };
    Server server(options.listen, options.threads, max_connections, api, log, metrics,
                  tls ? &*tls : nullptr, std::move(on_hangup));
    server.drain_with(options.drain_timeout, [&health] { health.begin_draining(); });
    std::unique_ptr<prometheus::Exposer> exposer;
    if (options.metrics_listen) exposer = serve_metrics(*options.metrics_listen, metrics, log);
    log.note("zuvo-collections listening on " + server.url() + " (database " +
             hide_password(options.database, options.database) + ", at most " +
             std::to_string(max_connections) + " connections)");
    server.run();
    database_threads.join();
    log.note("stopped");
    return 0;
  } catch (const std::exception& e) {
    log_service_error(hide_password(e.what(), options.database));
    return 1;
  }
}

}  // namespace collections
