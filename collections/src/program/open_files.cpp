#include "program/open_files.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <limits>

#include "http/connection_registry.hpp"

namespace collections {
namespace {

// Standard streams, the listener, the log, the lock, a few spare for SQLite's
// temporary files and for accept retries.
constexpr std::size_t kOwnFiles = 48;
// A SQLite connection in WAL mode holds the database, the -wal and the -shm.
constexpr std::size_t kFilesPerDatabaseConnection = 3;

}  // namespace

std::size_t raise_open_file_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t connection_capacity(std::size_t requested, std::size_t open_file_limit, int threads) {
  // Readers are pooled: at most one per I/O thread and one for the writer thread, and the writer.
  const auto database_files =
      kFilesPerDatabaseConnection * (static_cast<std::size_t>(std::max(threads, 1)) + 2);
  const auto reserved = kOwnFiles + database_files + ConnectionRegistry::kEvictionSlack;
  const auto fits = open_file_limit > reserved ? open_file_limit - reserved : 1;
  return std::max<std::size_t>(1, std::min(requested, fits));
}

}  // namespace collections
