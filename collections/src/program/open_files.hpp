#pragma once
// The open-file limit, and how many connections fit under it. Every
// connection is a file descriptor; so are the database, its journal and
// shared-memory files (per SQLite connection), the listening socket and the
// standard streams.

#include <cstddef>

namespace collections {

/// Raises the soft open-file limit to the hard one and returns the soft limit
/// now in force.
std::size_t raise_open_file_limit();

/// How many connections to hold at once: what was asked for, lowered so that
/// the connections (with the registry's eviction slack), the database files of
/// `threads` readers and a writer, and the process's own files fit within
/// open_file_limit. At least 1.
std::size_t connection_capacity(std::size_t requested, std::size_t open_file_limit, int threads);

}  // namespace collections
