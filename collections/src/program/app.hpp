#pragma once
// Assembles the service from its options and runs it until it is stopped.

#include "program/options.hpp"

namespace collections {

/// Returns the process exit status: 0 after a clean stop, 1 when the service
/// could not start (database, certificate or address unusable).
int run_service(const Options& options);

}  // namespace collections
