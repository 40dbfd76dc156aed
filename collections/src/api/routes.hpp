#pragma once
// The route handlers: each decodes its request, hands it to the service and
// encodes the answer. Payments run on the threads that own database writes,
// and reads where the store wants them (on the I/O thread for a SQLite file,
// on the database threads for PostgreSQL), so the I/O threads never wait on a
// disk flush or on a database server. A store that cannot serve now is
// answered 503 with Retry-After.

#include <functional>

#include "api/list_cache.hpp"
#include "api/router.hpp"
#include "http/http_types.hpp"
#include "metrics/metrics.hpp"
#include "payments/service.hpp"
#include "records/caller.hpp"

namespace collections {

class Routes {
 public:
  /// Runs a job on a thread that may do database work of the kind.
  using RunOnStore = std::function<void(std::function<void()>)>;

  /// Payments are counted in metrics by outcome. run_reads: null runs reads
  /// on the calling I/O thread.
  Routes(CollectionsService& service, RunOnStore run_on_writer, Metrics& metrics,
         RunOnStore run_reads = nullptr);

  /// Answers a request whose path and method are already known to match,
  /// made by caller.
  void handle(const RouteMatch& match, Request& request, const Caller& caller,
              const Respond& respond);

 private:
  Response invoice(const std::string& query);
  Response transactions();
  Response transaction(const std::string& reference);
  Response summary();
  void record_payment(const Request& request, const Caller& caller, const Respond& respond);
  // Answers with read() where reads run, a store failure as 503 or 500.
  void answer_read(const Request& request, std::function<Response()> read, const Respond& respond);

  CollectionsService& service_;
  RunOnStore run_on_writer_;
  Metrics& metrics_;
  RunOnStore run_reads_;
  ListCache list_cache_;
};

}  // namespace collections
