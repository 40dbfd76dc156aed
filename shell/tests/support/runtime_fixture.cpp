/*
 * Builds the shared test runtime. The context has one window, main, and a capability that grants
 * the core and opener default sets. The application handler logs every command it sees and answers
 * only echo. call and call_raw send a message as if it came from main with a given origin, then
 * collect every answer the runtime gives.
 */
#include "support/runtime_fixture.hpp"

#include "shell/modules.hpp"

namespace runtime_test {

shell::AppContext desk_like_context() {
  shell::AppContext context;
  shell::WindowSettings main;
  main.label = "main";
  main.title = "Orvu ZUVO \u2014 Agent Desktop";
  context.config.windows = {main};
  context.config.bundleId = "com.example.desk";
  context.package.name = "Desk";
  context.package.version = {0, 1, 0, "", ""};
  context.catalogue = shell::core_permission_manifests();
  auto opener = shell::opener::manifest();
  context.catalogue.emplace(opener.module, std::move(opener));
  // This capability matches the one in the permission tests, so the same 94 keys are allowed.
  const shell::capability grant{
      "main", shell::execution_context::local, {"main"}, {}, {"core:default", "opener:default"}};
  // value() assumes that resolution succeeds against this catalogue.
  context.permissions =
      shell::resolve_capabilities(context.catalogue, std::span(&grant, 1)).value();
  return context;
}

runtime_fixture::runtime_fixture() {
  shell::CommandHandler handler = [this](shell::Invocation inv) {
    handled.push_back(inv.command);
    // Returning false leaves the command unhandled; the routing tests show such calls get a "not
    // found" answer.
    if (inv.command != "echo") return false;
    inv.respond.resolve(*inv.args.json());
    return true;
  };
  rt = std::make_unique<shell::runtime>(desk_like_context(),
                                        std::vector<std::unique_ptr<shell::plugin>>{}, handler,
                                        backend, shell::modules::core());
  EXPECT_TRUE(rt->create_windows().ok());
  // The first window made is main, the only one configured.
  main = backend.made.at(0);
}

// The answer is read as soon as receive returns, so only answers given during that call are
// counted.
answer runtime_fixture::call_raw(std::string_view message, std::string_view origin) {
  answer got;
  rt->receive(*main, origin, message, [&got](bool ok, const nlohmann::json& v) {
    ++got.count;
    got.ok = ok;
    got.value = v;
  });
  return got;
}

answer runtime_fixture::call(std::string_view cmd, const nlohmann::json& args,
                             std::string_view origin) {
  // Every call uses id 1 and wraps the arguments under "args".
  const nlohmann::json message = {{"id", 1}, {"cmd", cmd}, {"args", args}};
  return call_raw(message.dump(), origin);
}

}  // namespace runtime_test
