#pragma once
// Runs the real zuvo-collections binary for a test: on a free loopback port
// (the service picks it: --listen 127.0.0.1:0) against a throwaway database,
// with its output captured to a file the test can read.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace collections::testing {

/// A directory under /tmp that is removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct ExitResult {
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // stdout and stderr together
};

/// How the process is started, beyond its arguments.
struct Launch {
  /// When not 0, the soft and hard open-file limits of the process, as
  /// `prlimit --nofile=N` sets them.
  std::size_t open_file_limit = 0;
};

class ServiceProcess {
 public:
  /// Starts the service with args (add --listen to override the default
  /// 127.0.0.1:0) and waits until it says where it listens. Throws when it
  /// exits or stays silent instead.
  explicit ServiceProcess(std::vector<std::string> args, Launch launch = {});
  ~ServiceProcess();  // SIGKILL if still running
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  const std::string& host() const { return host_; }
  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }

  /// Sends signal (none for 0) and waits (bounded) for the exit; returns its status.
  int stop(int signal);
  /// Waits (bounded) for an exit already under way, sending nothing; returns
  /// its status, or -1 when the process is still running.
  int await_exit();
  /// Everything the process has written so far.
  std::string output() const;

 private:
  // Reads the output until the service says where it listens; throws when it
  // exits first or says nothing in time.
  void await_listening();

  std::string log_path_;
  pid_t pid_ = -1;
  std::string host_;
  unsigned short port_ = 0;
};

/// Waits up to timeout for pid to end; returns its exit status (128 + signal
/// for a signal), or -1 when it is still running. Looks at least once.
int wait_exit(pid_t pid, std::chrono::milliseconds timeout);

/// The whole text of the file at path ("" when there is none).
std::string read_file(const std::string& path);

/// Runs the binary to its end (bounded by 10 s) and returns what it said.
ExitResult run_to_exit(const std::vector<std::string>& args);

/// Path of the service binary under test: the one built beside the tests,
/// or ZUVO_COLLECTIONS_UNDER_TEST when set (to run the tests against another
/// build).
std::string service_binary();

}  // namespace collections::testing
