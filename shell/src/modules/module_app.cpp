// The app module: what a page may read about the application.
#include "module_table.hpp"
#include "shell/runtime.hpp"

namespace shell::modules {
namespace {

// The version of this shell library: the answer of "plugin:app|shell_version".
constexpr std::string_view shell_version = "0.1.0";

void name(runtime& rt, Invocation& call) { call.respond.resolve(rt.context().package.name); }

void version(runtime& rt, Invocation& call) {
  call.respond.resolve(rt.context().package.version.to_string());
}

void identifier(runtime& rt, Invocation& call) {
  call.respond.resolve(rt.context().config.bundleId);
}

void own_version(runtime&, Invocation& call) { call.respond.resolve(shell_version); }

// The program runs straight from its build, not from an installer bundle.
void bundle_type(runtime&, Invocation& call) { call.respond.resolve(nullptr); }

void supports_multiple_windows(runtime&, Invocation& call) { call.respond.resolve(true); }

constexpr module_command commands[] = {
    {"name", name},
    {"version", version},
    {"identifier", identifier},
    {"shell_version", own_version},
    {"bundle_type", bundle_type},
    {"supports_multiple_windows", supports_multiple_windows},
};

}  // namespace

std::span<const module_command> app_commands() { return commands; }

}  // namespace shell::modules
