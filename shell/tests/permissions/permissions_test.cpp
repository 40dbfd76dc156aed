/*
 * Tests the permission catalogue, capability resolution, the authority's allow and deny checks,
 * the opener's URL scope and glob matching. A catalogue is made of the core manifests plus the
 * opener manifest. One local capability for window main is resolved against that catalogue, and
 * the result is wrapped in an authority. The authority then answers checks by command key, window,
 * webview and whether the page is local.
 */
#include <gtest/gtest.h>

#include "opener/manifest.hpp"
#include "shell/permission_authority.hpp"
#include "shell/url_glob.hpp"

namespace {

shell::permission_catalogue full_catalogue() {
  auto catalogue = shell::core_permission_manifests();
  catalogue.emplace("opener", shell::opener::manifest());
  return catalogue;
}

// The capability is local, applies to window "main", leaves the webview list empty, and pulls in
// the default set of core and of the opener.
const shell::capability main_capability{"main-capability",
                                        shell::execution_context::local,
                                        {"main"},
                                        {},
                                        {"core:default", "opener:default"}};

// The catalogue is moved into the authority, so each call builds and resolves a fresh one.
shell::permission_authority main_authority() {
  auto catalogue = full_catalogue();
  auto resolved = shell::resolve_capabilities(catalogue, std::span(&main_capability, 1));
  EXPECT_TRUE(resolved) << resolved.error().message;
  return shell::permission_authority(std::move(catalogue), std::move(resolved).value());
}

// Each command gives two permissions, which the opener's allow-open-url and deny-open-path entries
// suggest are an allow and a deny. The command counts add up to 163 for the ten core entries,
// giving 326 permissions, and the opener adds 3 × 2 + 1 = 7, for 333 in all.
TEST(PermissionCatalogue, holds333PermissionsInElevenManifests) {
  const auto catalogue = full_catalogue();
  EXPECT_EQ(catalogue.size(), 11U);
  EXPECT_EQ(shell::permission_count(catalogue), 333U);
  const std::vector<std::pair<std::string, std::size_t>> commands = {
      {"core", 0},          {"core:app", 15},    {"core:event", 4},     {"core:image", 5},
      {"core:menu", 22},    {"core:path", 8},    {"core:resources", 1}, {"core:tray", 12},
      {"core:webview", 18}, {"core:window", 78}, {"opener", 3},
  };
  for (const auto& [module, count] : commands) {
    const auto& manifest = catalogue.at(module);
    const std::size_t extra = module == "opener" ? 1 : 0;  // allow-default-urls
    EXPECT_EQ(manifest.permissions.size(), 2 * count + extra) << module;
    EXPECT_EQ(manifest.sets.count("default"), 1U) << module;
  }
  const auto& open_url = catalogue.at("opener").permissions.at("allow-open-url");
  EXPECT_EQ(open_url.allow_commands, std::vector<std::string>{"open_url"});
  EXPECT_EQ(catalogue.at("opener").permissions.at("deny-open-path").deny_commands,
            std::vector<std::string>{"open_path"});
}

// Adding up the per-module counts below gives 8+4+5+22+2+8+1+12+4+28 = 94. Every key carries the
// same single grant: local, window main, no webviews and no scope.
TEST(ResolvedPermissions, grantWindowMainNinetyFourLocalKeysAndTheOpenersUrlScope) {
  const auto authority = main_authority();
  const auto& resolved = authority.resolved();
  EXPECT_EQ(resolved.allowed.size(), 94U);
  EXPECT_TRUE(resolved.denied.empty());
  EXPECT_TRUE(resolved.command_scopes.empty());
  const shell::grant expected{shell::execution_context::local, {"main"}, {}, std::nullopt};
  for (const auto& [key, grants] : resolved.allowed) {
    EXPECT_TRUE(key.starts_with("plugin:")) << key;
    EXPECT_EQ(grants, std::vector<shell::grant>{expected}) << key;
  }
  std::map<std::string, int> per_module;
  // substr(7, …) skips the seven characters of "plugin:" and stops at the bar, so
  // "plugin:window|title" counts under "window".
  for (const auto& [key, grants] : resolved.allowed) ++per_module[key.substr(7, key.find('|') - 7)];
  EXPECT_EQ(per_module, (std::map<std::string, int>{{"app", 8},
                                                    {"event", 4},
                                                    {"image", 5},
                                                    {"menu", 22},
                                                    {"opener", 2},
                                                    {"path", 8},
                                                    {"resources", 1},
                                                    {"tray", 12},
                                                    {"webview", 4},
                                                    {"window", 28}}));
  // The opener's default set brings one global scope, which holds four URL patterns and no
  // denials.
  ASSERT_EQ(resolved.global_scopes.size(), 1U);
  const auto scope = authority.global_scope("opener");
  ASSERT_TRUE(scope.has_value());
  EXPECT_EQ(scope->allow, (std::vector<nlohmann::json>{{{"url", "mailto:*"}},
                                                       {{"url", "tel:*"}},
                                                       {{"url", "http://*"}},
                                                       {{"url", "https://*"}}}));
  EXPECT_TRUE(scope->deny.empty());
  EXPECT_FALSE(authority.global_scope("window").has_value());
}

struct check_case {
  std::string command;
  std::string window;
  std::string webview;
  bool local;
  bool allowed;
};

// Window labels are matched exactly and case-sensitively, while any webview label passes because
// the capability's webview list is empty. Remote pages are refused. The fetch channel command is
// allowed even for another window on a remote page.
TEST(PermissionAuthority, allowsOnlyGrantedKeysForLocalPagesOfWindowMain) {
  const auto authority = main_authority();
  const std::vector<check_case> cases = {
      {"plugin:window|title", "main", "main", true, true},
      {"plugin:window|inner_size", "main", "main", true, true},
      {"plugin:window|title", "main", "any-webview", true, true},
      {"plugin:app|shell_version", "main", "main", true, true},
      {"plugin:event|listen", "main", "main", true, true},
      {"plugin:opener|open_url", "main", "main", true, true},
      {"plugin:opener|reveal_item_in_dir", "main", "main", true, true},
      {"plugin:window|close", "main", "main", true, false},
      {"plugin:window|set_title", "main", "main", true, false},
      {"plugin:webview|create_webview_window", "main", "main", true, false},
      {"plugin:app|app_hide", "main", "main", true, false},
      {"plugin:opener|open_path", "main", "main", true, false},
      {"plugin:window|title", "settings", "main", true, false},
      {"plugin:window|title", "Main", "main", true, false},
      {"plugin:window|title", "main2", "main", true, false},
      {"plugin:window|title", "", "", true, false},
      {"plugin:window|title", "main", "main", false, false},
      {"plugin:opener|open_url", "main", "main", false, false},
      {"plugin:window|title ", "main", "main", true, false},
      {"plugin:Window|title", "main", "main", true, false},
      {"plugin:nothing|here", "main", "main", true, false},
      {"greet", "main", "main", false, false},
      {"", "main", "main", true, false},
      {std::string(shell::fetch_channel_command), "main", "main", true, true},
      {std::string(shell::fetch_channel_command), "other", "other", false, true},
  };
  for (const auto& c : cases) {
    const auto verdict = authority.check(c.command, {c.window, c.webview, c.local});
    EXPECT_EQ(verdict.ok(), c.allowed)
        << c.command << " from " << c.window << (c.local ? " local" : " remote");
    // Every refusal carries the same ACL text and the not_allowed code.
    if (!verdict) {
      EXPECT_EQ(verdict.error().message, "Command " + c.command + " not allowed by ACL");
      EXPECT_EQ(verdict.error().code, shell::error_code::not_allowed);
    }
  }
}

// make_command_manifest gives "demo" a default set that includes run and stop, along with a
// deny-stop permission. The "worker-*" pattern admits worker-1 and worker-2 but not "boss", and
// the webview must be "pane". The deny given to worker-2 wins over its allow.
TEST(PermissionAuthority, aDenialRefusesWhateverIsAllowedAndWindowPatternsAreGlobs) {
  shell::permission_catalogue catalogue;
  const std::string_view commands[] = {"run", "stop"};
  catalogue.emplace("demo", shell::make_command_manifest("demo", commands, commands));
  const shell::capability caps[] = {
      {"workers", shell::execution_context::local, {"worker-*"}, {"pane"}, {"demo:default"}},
      {"no-stop", shell::execution_context::local, {"worker-2"}, {}, {"demo:deny-stop"}},
  };
  auto resolved = shell::resolve_capabilities(catalogue, caps);
  ASSERT_TRUE(resolved);
  const shell::permission_authority authority(catalogue, std::move(resolved).value());
  EXPECT_TRUE(authority.check("plugin:demo|stop", {"worker-1", "pane", true}));
  EXPECT_TRUE(authority.check("plugin:demo|run", {"worker-2", "pane", true}));
  EXPECT_FALSE(authority.check("plugin:demo|stop", {"worker-2", "pane", true}));
  EXPECT_FALSE(authority.check("plugin:demo|run", {"worker-1", "other-pane", true}));
  EXPECT_FALSE(authority.check("plugin:demo|run", {"boss", "pane", true}));
}

TEST(ResolveCapabilities, rejectsUnknownReferencesAndSetCycles) {
  auto catalogue = full_catalogue();
  // Sets "a" and "b" name each other, which forms a cycle.
  catalogue["loop"].module = "loop";
  catalogue["loop"].sets["a"] = {"b"};
  catalogue["loop"].sets["b"] = {"a"};
  // Each reference must fail to resolve: a module that is not known, a permission that is not
  // known, a bare name with no module, and the cyclic set.
  for (const char* reference : {"nope:default", "core:window:allow-nothing", "default", "loop:a"}) {
    const shell::capability cap{"c", shell::execution_context::local, {"main"}, {}, {reference}};
    EXPECT_FALSE(shell::resolve_capabilities(catalogue, std::span(&cap, 1))) << reference;
  }
}

TEST(OpenerUrlScope, admitsMailTelephoneAndWebAddressesOnly) {
  const auto scope = main_authority().global_scope("opener").value();
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://orvu.example/help", true},
      {"http://127.0.0.1:8787/", true},
      {"mailto:desk@orvu.example", true},
      {"tel:+233200000000", true},
      {"https://", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://orvu.example", false},
      {"HTTPS://ORVU.EXAMPLE", false},
      {" https://orvu.example", false},
      {"", false},
      {"zuvo://localhost/index.html", false},
  };
  for (const auto& [url, allowed] : cases)
    EXPECT_EQ(shell::url_in_scope(scope, url), allowed) << url;
  EXPECT_EQ(shell::url_not_allowed_text("file:///etc/passwd"),
            "Not allowed to open url file:///etc/passwd");

  shell::scope_entries with_deny = scope;
  with_deny.deny.push_back({{"url", "https://evil.*"}});
  // A deny entry without a "url" key does not block the good address.
  with_deny.deny.push_back({{"not-url", 1}});
  EXPECT_FALSE(shell::url_in_scope(with_deny, "https://evil.example/"));
  EXPECT_TRUE(shell::url_in_scope(with_deny, "https://good.example/"));
}

// Only the star is special; "?" stands for itself, and an empty pattern matches only empty text.
// The last two cases pair many stars with 5000 characters that contain no "b", so both must return
// false.
TEST(GlobMatch, starMatchesAnySequenceAndEverythingElseItself) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "mai", false},
      {"*", "", true},
      {"*", "any/thing", true},
      {"a*b", "ab", true},
      {"a*b", "axxb", true},
      {"a*b", "axxbc", false},
      {"a*b*c", "a-b-b-c", true},
      {"*.com", "x.org", false},
      {"?", "x", false},
      {"", "", true},
      {"", "x", false},
      {"**", "x", true},
      {std::string(30, '*') + "b", std::string(5000, 'a'), false},
      {"a*a*a*a*a*a*a*b", std::string(5000, 'a'), false},
  };
  for (const auto& [pattern, text, expected] : cases)
    EXPECT_EQ(shell::glob_match(pattern, text), expected)
        << pattern.substr(0, 20) << " ~ " << text.substr(0, 20);
}

}  // namespace
