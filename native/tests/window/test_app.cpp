// A test build of the desk: the same assembly as the shipped program, with a
// test page that drives the window from inside and reports each finding
// through a test-only command that prints it on standard output. Links are
// handed to a recording launcher instead of the desktop's browser.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "command_handler.hpp"
#include "context.hpp"
#include "run.hpp"
#include "shell/ui_thread.hpp"

namespace window_test {
shell::EmbeddedAssetTable page_assets();  // generated from page/
}

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// AddressSanitizer keeps freed memory in quarantine, so resident memory after
// a burst says nothing in such a build; the page then leaves that check out.
// Each call there costs several times more, and a tenth of the burst meets the
// same answers crossing the same threads: the burst is cut to that.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
constexpr int default_burst = 20000;
#else
constexpr bool sanitized = false;
constexpr int default_burst = 200000;
#endif

// Answers calls from a thread of its own, in the order they came.
class answering_thread {
 public:
  void answer(shell::Invocation call) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(call));
    }
    ready_.notify_one();
  }

 private:
  void loop(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (ready_.wait(lock, stop, [this] { return !queue_.empty(); })) {
      shell::Invocation call = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      call.respond.resolve(*call.args.json());
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<shell::Invocation> queue_;
  std::jthread worker_{[this](const std::stop_token& stop) { loop(stop); }};
};

// The program's resident memory in KiB, from /proc.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

bool test_handler(shell::Invocation call) {
  if (call.command == "__test_report") {
    const auto* args = call.args.json();
    say(args && args->contains("line") ? args->at("line").dump() : "MALFORMED REPORT");
    call.respond.resolve(nullptr);
    return true;
  }
  // Echoes its arguments after the message's signal has returned: on the UI
  // thread at its next idle, or from another thread.
  if (call.command == "__test_echo_later") {
    shell::dispatch([call = std::move(call)] { call.respond.resolve(*call.args.json()); });
    return true;
  }
  if (call.command == "__test_echo_thread") {
    static answering_thread worker;
    worker.answer(std::move(call));
    return true;
  }
  if (call.command == "__test_rss") {
    call.respond.resolve(resident_kib());
    return true;
  }
  if (call.command == "greet") {
    // Every greet that reached the application, so the test can prove that
    // none came from a page of another origin.
    const auto* args = call.args.json();
    const auto* name =
        args && args->is_object() && args->contains("name") ? &args->at("name") : nullptr;
    if (name && name->is_string() && name->get_ref<const std::string&>().starts_with("race")) {
      say("HANDLED greet " + name->get<std::string>());
    }
  }
  if (call.command == "__test_config") {
    const char* port = std::getenv("ZUVO_TEST_ECHO_PORT");
    const char* burst = std::getenv("ZUVO_TEST_BURST");
    const char* page = std::getenv("ZUVO_TEST_PAGE");
    call.respond.resolve({{"echoPort", port ? std::atoi(port) : 0},
                          {"burst", burst ? std::atoi(burst) : default_burst},
                          {"sanitized", sanitized},
                          {"short", page && std::string_view(page) == "short"}});
    return true;
  }
  return zuvo::commandHandler(std::move(call));
}

shell::opener::launcher recording_launcher() {
  return {[](const std::string& uri, auto done) {
            say("LAUNCH " + uri);
            done({});
          },
          [](const std::string& path, auto done) {
            say("REVEAL " + path);
            done({});
          }};
}

}  // namespace

int main() {
  zuvo::run_with([] { return zuvo::make_context(window_test::page_assets()); }, test_handler,
                 {.intercept_links = true, .make_launcher = recording_launcher});
}
