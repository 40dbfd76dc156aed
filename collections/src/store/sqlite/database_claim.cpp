#include "store/sqlite/database_claim.hpp"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "store/sqlite/sqlite.hpp"

namespace collections {
namespace {

namespace fs = std::filesystem;

// The tables that every schema version of this service has had since the first.
constexpr std::array<std::string_view, 2> kOwnTables = {"invoices", "transactions"};

std::runtime_error refusal(const std::string& path, const std::string& cause) {
  return std::runtime_error("cannot use " + path + " as the database: " + cause);
}

std::string error_text(int error) { return std::strerror(error); }

// The path with its symbolic links resolved, where SQLite keeps the -wal and
// -shm files (https://www.sqlite.org/wal.html): two names of one file then
// share one lock as well. The path as given when it cannot be resolved.
std::string real_path(const std::string& path) {
  std::error_code error;
  auto real = fs::weakly_canonical(path, error);
  return error ? path : real.string();
}

fs::path directory_of(const std::string& path) {
  const auto parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// Why no file can be created at path, judged by the nearest of its ancestors
// that exists; nothing when its directory exists.
std::optional<std::string> uncreatable(const std::string& path) {
  const auto directory = directory_of(path);
  for (auto at = directory;; at = at.parent_path()) {
    struct stat status {};
    if (::stat(at.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) return at.string() + " is not a directory";
      if (at == directory) return std::nullopt;
      break;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
      return "cannot reach " + at.string() + ": " + error_text(errno);
    }
    if (at.parent_path().empty() || at.parent_path() == at) break;
  }
  return "the directory " + directory.string() + " does not exist";
}

bool has_sqlite_header(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // and its terminating NUL: 16 bytes
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw refusal(path, "cannot read it: " + error_text(errno));
  char header[sizeof kMagic] = {};
  const auto got = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  return got == static_cast<ssize_t>(sizeof header) &&
         std::memcmp(header, kMagic, sizeof header) == 0;
}

struct Schema {
  std::int64_t version = 0;
  std::vector<std::string> tables;
  std::int64_t objects = 0;  // tables, indexes, views and triggers of its own
};

// Reads the schema without writing: without a -wal file every committed page
// is in the main file, so it is read as an immutable file (no lock, no -wal or
// -shm created); with one, an ordinary read-only connection reads both.
Schema read_schema(const std::string& path) {
  const bool has_wal = fs::exists(real_path(path) + "-wal");
  Database db(path, has_wal ? Database::Mode::read_only : Database::Mode::read_only_immutable);
  Schema schema;
  schema.version = db.query_int("PRAGMA user_version");
  schema.objects = db.query_int(
      "SELECT COUNT(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  auto& tables = db.cached("SELECT name FROM sqlite_master WHERE type = 'table'");
  while (tables.step()) schema.tables.push_back(tables.column_text(0));
  tables.reset();
  return schema;
}

bool holds_own_tables(const Schema& schema) {
  for (const auto table : kOwnTables) {
    bool found = false;
    for (const auto& name : schema.tables) found = found || name == table;
    if (!found) return false;
  }
  return true;
}

// Refuses a file that is not this service's database; says nothing of one
// that is new, empty or ours.
void judge(const std::string& path, std::size_t known_version) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) throw refusal(path, error_text(errno));
    if (auto cause = uncreatable(path)) throw refusal(path, *cause);
    return;  // a new database
  }
  if (S_ISDIR(status.st_mode)) throw refusal(path, "it is a directory");
  if (!S_ISREG(status.st_mode)) throw refusal(path, "it is not a regular file");
  if (::access(path.c_str(), R_OK | W_OK) != 0) {
    throw refusal(path, "cannot read and write it: " + error_text(errno));
  }
  if (status.st_size == 0) return;  // SQLite reads an empty file as an empty database
  if (!has_sqlite_header(path)) throw refusal(path, "it is not an SQLite database");

  Schema schema;
  try {
    schema = read_schema(path);
  } catch (const SqliteError& e) {
    throw refusal(path, std::string("SQLite cannot read it: ") + e.what());
  }
  if (schema.version > static_cast<std::int64_t>(known_version)) {
    throw refusal(path, "it has schema version " + std::to_string(schema.version) +
                            ", newer than this build knows (" + std::to_string(known_version) +
                            "); run a newer zuvo-collections on it");
  }
  const bool blank = schema.version == 0 && schema.objects == 0;
  if (!blank && (schema.version < 1 || !holds_own_tables(schema))) {
    throw refusal(path,
                  "it is another program's SQLite database (it has tables of its own, not this "
                  "service's schema), and it was left untouched");
  }
}

}  // namespace

std::optional<std::string> database_name_problem(std::string_view path) {
  if (path.empty()) return "an empty name makes SQLite use a temporary file, deleted at exit";
  if (path == ":memory:") return "\":memory:\" keeps the database in memory, lost at exit";
  if (path.size() >= 5 && strncasecmp(path.data(), "file:", 5) == 0) {
    return "a name beginning with \"file:\" is an SQLite URI, which may name a memory or "
           "temporary database; give a plain path (./" +
           std::string(path) + " for a file of that name)";
  }
  return std::nullopt;
}

DatabaseClaim::DatabaseClaim(const std::string& path, std::size_t known_version) {
  if (auto problem = database_name_problem(path)) throw refusal(path, *problem);
  // Judged before it is locked, so that a refused file gets no lock file
  // beside it. The judgement still holds once the lock is taken: only a
  // process of this service turns a file into this service's database, and
  // such a process holds the lock until it ends.
  judge(path, known_version);

  const auto real = real_path(path);
  const auto directory = directory_of(real);
  if (::access(directory.c_str(), W_OK) != 0) {
    throw refusal(path, "the directory " + directory.string() + " is not writable (" +
                            error_text(errno) +
                            "), and SQLite keeps its -wal and -shm files beside the database");
  }
  const auto lock_path = real + "-lock";
  lock_fd_ = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd_ < 0) throw refusal(path, "cannot open " + lock_path + ": " + error_text(errno));
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(lock_fd_);
    throw refusal(path, error == EWOULDBLOCK
                            ? "it is in use by another process, which holds " + lock_path +
                                  " (is another zuvo-collections running on it?)"
                            : "cannot lock " + lock_path + ": " + error_text(error));
  }
}

DatabaseClaim::~DatabaseClaim() { ::close(lock_fd_); }

}  // namespace collections
