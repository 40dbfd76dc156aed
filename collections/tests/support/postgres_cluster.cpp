/*
 * Runs a throwaway PostgreSQL server for tests: the constructor makes a temporary folder, runs
 * initdb as the server account, picks a free loopback port and calls start, which spawns the
 * postmaster and polls until it answers pings. stop and the destructor end it by PID, and query
 * opens a fresh libpq connection on each call. shared_cluster keeps one cluster per process in a
 * function-local slot, cleared both by a GoogleTest environment and by an atexit handler, so
 * whichever runs second finds it empty.
 */
#include "postgres_cluster.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "service_process.hpp"

namespace collections::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kBin = "/usr/lib/postgresql/15/bin";

// The user the server runs as: postgres refuses to run as root.
struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  bool switch_to = false;
};

// Only a root process switches users; otherwise the zero-filled default leaves switch_to false and
// the server runs as the current user.
Account server_account() {
  if (geteuid() != 0) return {};
  const passwd* pw = getpwnam("postgres");
  if (!pw) throw std::runtime_error("running as root, but there is no postgres user to run as");
  return {pw->pw_uid, pw->pw_gid, true};
}

// Starts program with args as the server account, output appended to log.
pid_t spawn_as_server(const std::vector<std::string>& args, const fs::path& log) {
  // The account is looked up before fork, so a missing postgres user throws in the parent rather
  // than failing inside the child.
  const auto account = server_account();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    if (account.switch_to &&
        (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0)) {
      _exit(126);
    }
    // Set after the change of user, which would clear it: a test process that
    // dies without stopping its cluster takes the cluster with it.
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
    // If the parent died before the death signal was armed, no signal will ever come, so the child
    // exits with 125 instead of running unowned.
    if (getppid() != parent) _exit(125);
    // execv needs mutable char pointers, so args is copied and argv points into the copy, ending
    // with the required null.
    std::vector<std::string> text = args;
    std::vector<char*> argv;
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

Connection connect(const std::string& uri) {
  Connection conn(PQconnectdb(uri.c_str()), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    throw std::runtime_error("cannot connect to the test cluster: " +
                             std::string(PQerrorMessage(conn.get())));
  }
  return conn;
}

// Stops the shared cluster however the binary ends normally.
class ClusterEnvironment : public ::testing::Environment {
 public:
  void TearDown() override;
};

std::unique_ptr<PostgresCluster>& shared_slot() {
  static std::unique_ptr<PostgresCluster> cluster;
  return cluster;
}

void ClusterEnvironment::TearDown() { shared_slot().reset(); }

}  // namespace

// Binds to port 0 so the kernel picks an unused port, reads it back with getsockname, then closes
// the socket so the server can bind that port.
unsigned short free_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("cannot find a free loopback port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

PostgresCluster::PostgresCluster() {
  std::string pattern = (fs::temp_directory_path() / "zuvo-postgres-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  try {
    const auto account = server_account();
    // The folder must belong to the server account, because initdb, running as that account,
    // creates the data folder inside it and the server puts its Unix socket there.
    if (account.switch_to && chown(folder_.c_str(), account.uid, account.gid) != 0) {
      throw std::runtime_error("cannot hand " + folder_.string() + " to postgres");
    }
    // --no-sync spares initdb's own flush of the template files; the server
    // still runs with fsync on.
    const pid_t initdb =
        spawn_as_server({(kBin / "initdb").string(), "-D", (folder_ / "data").string(), "-U",
                         "postgres", "-A", "trust", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"},
                        folder_ / "initdb.log");
    // A negative status means initdb was still running after 120 s; it is killed and reaped before
    // the throw so no child outlives the failure.
    if (const int status = wait_exit(initdb, 120s); status != 0) {
      if (status < 0) {
        kill(initdb, SIGKILL);
        wait_exit(initdb, 5s);
      }
      throw std::runtime_error("initdb failed (" + std::to_string(status) +
                               "): " + read_file((folder_ / "initdb.log").string()));
    }
    port_ = free_loopback_port();
    start();
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

PostgresCluster::~PostgresCluster() {
  stop();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void PostgresCluster::start() {
  if (pid_ > 0) return;
  pid_ = spawn_as_server(
      {(kBin / "postgres").string(), "-D", (folder_ / "data").string(), "-p", std::to_string(port_),
       "-c", "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=" + folder_.string(),
       "-c", "max_connections=300", "-c", "fsync=on"},
      folder_ / "server.log");
  // Polls with PQping every 50 ms for up to 60 s; each probe gives up after 2 s through
  // connect_timeout.
  const auto until = std::chrono::steady_clock::now() + 60s;
  const auto probe = uri("postgres") + "?connect_timeout=2";
  while (std::chrono::steady_clock::now() < until) {
    if (PQping(probe.c_str()) == PQPING_OK) return;
    // A status of 0 or more means the postmaster has exited and is now reaped, so waiting longer
    // is pointless; pid_ is cleared so stop does not signal a process that is gone.
    if (wait_exit(pid_, 0ms) >= 0) {
      pid_ = -1;
      throw std::runtime_error("the test cluster did not start: " + log());
    }
    std::this_thread::sleep_for(50ms);
  }
  stop();
  throw std::runtime_error("the test cluster did not accept connections in 60 s: " + log());
}

void PostgresCluster::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGINT);  // fast shutdown
  // Waits up to 30 s for a clean exit, then falls back to SIGKILL; pid_ is cleared either way.
  if (wait_exit(pid_, 30s) < 0) {
    kill(pid_, SIGKILL);
    wait_exit(pid_, 5s);
  }
  pid_ = -1;
}

std::string PostgresCluster::uri(const std::string& database) const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

TestDatabase PostgresCluster::create_database() {
  // Names are unique per process and call: the third database made by process 4242 is test_4242_3.
  const std::string name = "test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  query("postgres", "CREATE DATABASE " + name + " TEMPLATE template0");
  return {name, uri(name)};
}

std::string PostgresCluster::query(const std::string& database, const std::string& sql) const {
  auto conn = connect(uri(database));
  std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
  const auto status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
  }
  // Commands, and queries that return no rows, yield an empty string.
  if (status == PGRES_TUPLES_OK && PQntuples(result.get()) > 0 && PQnfields(result.get()) > 0) {
    return PQgetvalue(result.get(), 0, 0);
  }
  return {};
}

std::string PostgresCluster::log() const { return read_file((folder_ / "server.log").string()); }

PostgresCluster& shared_cluster() {
  auto& slot = shared_slot();
  if (!slot) {
    // The cluster is built before the environment and the atexit handler are registered, so a
    // failed start leaves the slot empty and a later call tries again.
    slot = std::make_unique<PostgresCluster>();
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);  // gtest owns it
    std::atexit([] { shared_slot().reset(); });
  }
  return *slot;
}

}  // namespace collections::testing
