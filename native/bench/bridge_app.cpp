// The desk as the bridge bench runs it: the same assembly as the shipped
// program, with a bench page embedded instead of the front end. The page
// times `greet` round trips through the bridge and hands its figures to two
// bench-only commands: one gives it the run's settings, one prints a line on
// standard output and, on the last line, ends the process.

#include "bridge_bench_io.hpp"
#include "command_handler.hpp"
#include "context.hpp"
#include "run.hpp"

namespace bridge_bench {
shell::EmbeddedAssetTable page_assets();  // generated from bridge-page/
}

namespace {

bool bench_handler(shell::Invocation call) {
  if (call.command == "__bench_config") {
    call.respond.resolve(nlohmann::json::parse(bridge_bench::config_text(), nullptr, false));
    return true;
  }
  if (call.command == "__bench_report") {
    const auto* args = call.args.json();
    const bool has_line = args && args->contains("line") && args->at("line").is_string();
    bridge_bench::print(has_line ? args->at("line").get<std::string>() : "FAIL malformed report");
    call.respond.resolve(nullptr);
    return true;
  }
  return zuvo::commandHandler(std::move(call));
}

}  // namespace

int main() {
  zuvo::run_with([] { return zuvo::make_context(bridge_bench::page_assets()); }, bench_handler);
}
