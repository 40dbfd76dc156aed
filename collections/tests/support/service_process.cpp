/*
 * Starts the service binary as a child process with its output appended to a log file, then reads
 * that file until the service prints where it listens. wait_exit polls waitpid without blocking
 * and is how every child here is reaped; ServiceProcess clears pid_ once a status is seen, so the
 * destructor kills only a process still running. run_to_exit runs the binary once in a temporary
 * folder and returns its status and output.
 */
#include "service_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace collections::testing {
namespace {

using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& args, const std::string& log_path,
            const Launch& launch) {
  // The binary path serves both as argv[0] and as the program execv runs.
  std::vector<std::string> argv_text{service_binary()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    // The limit is set in the child between fork and exec, so it applies only to the service.
    if (launch.open_file_limit != 0) {
      const rlimit limit{launch.open_file_limit, launch.open_file_limit};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

// The do-while looks once even for a zero timeout, which is how callers test for an exit without
// waiting; a process ended by SIGKILL (9) gives 137.
int wait_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(10ms);
  } while (true);
  return -1;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zuvo-collections-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string service_binary() {
  const char* other = std::getenv("ZUVO_COLLECTIONS_UNDER_TEST");
  // An empty variable counts as unset.
  return other && *other ? other : ZUVO_COLLECTIONS_BINARY;
}

ServiceProcess::ServiceProcess(std::vector<std::string> args, Launch launch) {
  static std::atomic<int> serial{0};
  // The process ID and a per-process counter make each log name unique; any leftover file of that
  // name is removed so output() shows only this run.
  log_path_ =
      (std::filesystem::temp_directory_path() /
       ("zuvo-collections-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".log"))
          .string();
  std::filesystem::remove(log_path_);
  bool listen_given = false;
  for (const auto& a : args) listen_given |= a == "--listen";
  // Inserted at the front so the caller's own arguments follow unchanged.
  if (!listen_given) args.insert(args.begin(), {"--listen", "127.0.0.1:0"});
  pid_ = spawn(args, log_path_, launch);
  try {
    await_listening();
  } catch (...) {
    // The destructor does not run when the constructor throws: end and reap
    // the child here, or it outlives the test as a stray process or a zombie.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      wait_exit(pid_, 5s);
      pid_ = -1;
    }
    std::filesystem::remove(log_path_);
    throw;
  }
}

void ServiceProcess::await_listening() {
  const std::string marker = "listening on http";
  const auto until = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < until) {
    const auto text = output();
    if (const auto at = text.find(marker); at != std::string::npos) {
      const auto url_start = text.find("://", at) + 3;
      const auto url_end = text.find_first_of(" \n", url_start);
      const auto hostport = text.substr(url_start, url_end - url_start);
      const auto colon = hostport.rfind(':');
      host_ = hostport.substr(0, colon);
      port_ = static_cast<unsigned short>(std::stoi(hostport.substr(colon + 1)));
      return;
    }
    // The exit is checked only after the marker, so a service that printed its address and then
    // exited still counts as started.
    if (int status = wait_exit(pid_, 0ms); status >= 0) {
      pid_ = -1;
      throw std::runtime_error("the service exited with " + std::to_string(status) + ": " +
                               output());
    }
    std::this_thread::sleep_for(10ms);
  }
  throw std::runtime_error("the service did not start: " + output());
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    wait_exit(pid_, 5s);
  }
  std::filesystem::remove(log_path_);
}

int ServiceProcess::stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  return await_exit();
}

int ServiceProcess::await_exit() {
  if (pid_ <= 0) return -1;
  const int status = wait_exit(pid_, 20s);
  // pid_ stays set when the wait times out, so the destructor still kills the process.
  if (status >= 0) pid_ = -1;
  return status;
}

std::string ServiceProcess::output() const { return read_file(log_path_); }

ExitResult run_to_exit(const std::vector<std::string>& args) {
  TempDir dir;
  const auto log = dir.file("out.log");
  const pid_t pid = spawn(args, log, {});
  // If the binary is still running after 10 s it is killed, and the status then reflects that
  // signal.
  int status = wait_exit(pid, 10s);
  if (status < 0) {
    kill(pid, SIGKILL);
    status = wait_exit(pid, 5s);
  }
  return {status, read_file(log)};
}

}  // namespace collections::testing
