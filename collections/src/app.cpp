/*
 * Wires the service together and runs it, in order: the optional TLS context, the store, optional
 * demo seeding, then the service, routes, API and server, with the connection cap derived from the
 * raised open-file limit. server.run() blocks until shut-down. Any exception thrown at start-up or
 * while running is printed to stderr and becomes exit status 1.
 */
#include "app.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <csignal>
#include <iostream>
#include <optional>

#include "access_log.hpp"
#include "api.hpp"
#include "open_files.hpp"
#include "routes.hpp"
#include "seed.hpp"
#include "server.hpp"
#include "service.hpp"
#include "store.hpp"

namespace collections {
namespace {

namespace ssl = boost::asio::ssl;

// Empty when TLS is off. Otherwise it is a server context that refuses SSLv2, SSLv3, TLS 1.0 and
// TLS 1.1, and loads the certificate chain and the PEM key. A missing or unreadable file throws,
// which run_service reports as exit status 1.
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

}  // namespace

int run_service(const Options& options) {
  // A client that hangs up mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    // The certificate first: a start-up that fails should not leave a new database behind.
    auto tls = tls_context(options);
    AccessLog log;
    Store store(options.database);
    if (options.seed_demo) {
      const int added = seed_demo(store);
      log.note(added ? "seeded " + std::to_string(added) + " demo invoices"
                     : "seed skipped: the database already holds invoices");
    }
    CollectionsService service(store);
    // One thread, so the jobs Routes posts through the callback below run one at a time, in the
    // order posted.
    boost::asio::thread_pool writer(1);
    Routes routes(service, [&writer](std::function<void()> job) {
      boost::asio::post(writer, std::move(job));
    });
    Api api(routes, CorsPolicy(options.allowed_origins));
    const auto open_files = raise_open_file_limit();
    const auto max_connections =
        connection_capacity(options.max_connections, open_files, options.threads);
    Server server(options.listen, options.threads, max_connections, api, log,
                  tls ? &*tls : nullptr);
    log.note("zuvo-collections listening on " + server.url() + " (database " + options.database +
             ", at most " + std::to_string(max_connections) + " connections)");
    server.run();
    // Waits for jobs still queued on writer after the server has returned, so they finish before
    // "stopped" is logged.
    writer.join();
    log.note("stopped");
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "zuvo-collections: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace collections
