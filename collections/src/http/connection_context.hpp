#pragma once
// The server's part in every connection: where requests go, where they are
// logged and counted, and whether the server is stopping.

#include <atomic>

#include "http/connection_registry.hpp"
#include "http/handler.hpp"
#include "logs/access_log.hpp"
#include "metrics/metrics.hpp"

namespace collections {

/// What every connection shares with the server.
struct ConnectionContext {
  Handler& handler;
  AccessLog& log;
  ConnectionRegistry& registry;
  const std::atomic<bool>& stopping;
  Metrics& metrics;
};

}  // namespace collections
