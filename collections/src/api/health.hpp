#pragma once
// The two questions a supervisor or a load balancer asks, outside /api/ and
// without a token: is the process serving (GET /healthz), and should it be
// sent requests (GET /readyz: the database answers and the service is not
// stopping). The answers say that and nothing else: no version, no host, no
// cause.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "http/http_types.hpp"

namespace collections {

class Health {
 public:
  /// Whether the database answers a query now; may block up to the
  /// database's connect timeout, and may throw (counted as no).
  using Probe = std::function<bool()>;

  explicit Health(Probe database_answers);

  /// From now on /readyz answers 503, for good: the service is stopping.
  void begin_draining() { draining_.store(true); }

  /// The answer to a request for /healthz or /readyz, or nullopt for any
  /// other path. Any thread.
  std::optional<Response> answer(const Request& request);

 private:
  bool database_answers();

  Probe probe_;
  std::atomic<bool> draining_{false};
  // The probe's last word, kept a moment so that a flood of /readyz asks the
  // database once a second at most; one probe at a time, the others take
  // the last word.
  std::mutex probing_;
  std::atomic<bool> last_answer_{false};
  std::atomic<std::chrono::steady_clock::rep> last_probe_{0};
};

}  // namespace collections
