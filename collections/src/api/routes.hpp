#pragma once
// The route handlers: each decodes its request, hands it to the service and
// encodes the answer. Payments run on the single writer thread, so the I/O
// threads never wait on a disk flush.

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
  /// Runs a job on the thread that owns database writes.
  using RunOnWriter = std::function<void(std::function<void()>)>;

  /// Payments are counted in metrics by outcome.
  Routes(CollectionsService& service, RunOnWriter run_on_writer, Metrics& metrics);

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

  CollectionsService& service_;
  RunOnWriter run_on_writer_;
  Metrics& metrics_;
  ListCache list_cache_;
};

}  // namespace collections
