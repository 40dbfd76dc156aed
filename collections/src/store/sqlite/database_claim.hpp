#pragma once
// The database file, claimed for one process before SQLite writes a byte of
// it: the name must be a file that outlives the process, the file must be
// this service's own (missing, empty, or holding its schema at a version this
// build knows), and no other process may hold it. A file of another program
// is refused as it lies: no journal-mode change, nothing created beside it.
//
// The lock is flock(2) on a file of its own, PATH-lock, beside the database
// (beside the file that a symbolic link names), held for the life of the
// claim. Not on the database file: SQLite locks that with fcntl(2) byte
// ranges, and a lock of ours there would either be released by SQLite closing
// one of its descriptors (fcntl locks belong to the process, not to the
// descriptor) or, where flock and fcntl locks meet (the BSDs, as Linux's
// flock(2) page notes, and network file systems), block SQLite itself. flock
// ends with the process, however it ends, so a crash leaves no stale lock; the
// lock file stays and is never removed, since removing it would let two
// processes each lock a file of that name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace collections {

/// Why path cannot name a database file that outlives the process, or nothing
/// when it can: SQLite keeps "" and ":memory:" in memory or a temporary file,
/// and reads a name beginning with "file:" as a URI that may do the same.
std::optional<std::string> database_name_problem(std::string_view path);

class DatabaseClaim {
 public:
  /// Checks that the file at path is ours and of a schema version no newer
  /// than known_version, then locks it. Throws std::runtime_error naming the
  /// path and the cause; a file it refuses is left exactly as it was.
  DatabaseClaim(const std::string& path, std::size_t known_version);
  ~DatabaseClaim();  // releases the lock
  DatabaseClaim(const DatabaseClaim&) = delete;
  DatabaseClaim& operator=(const DatabaseClaim&) = delete;

 private:
  int lock_fd_ = -1;
};

}  // namespace collections
