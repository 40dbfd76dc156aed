// A test build of the desk: the same assembly as the shipped program, with a
// test page that drives the window from inside and reports each finding
// through a test-only command that prints it on standard output. Links are
// handed to a recording launcher instead of the desktop's browser.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "command_handler.hpp"
#include "context.hpp"
#include "run.hpp"

namespace window_test {
shell::EmbeddedAssetTable page_assets();  // generated from page/
}

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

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
    call.respond.resolve({{"echoPort", port ? std::atoi(port) : 0}});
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
