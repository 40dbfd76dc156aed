// The core modules' answers, read from a window with known state.
#include "support/runtime_fixture.hpp"

namespace runtime_test {
namespace {

using json = nlohmann::json;

// Each case gives one command with its arguments and the success flag and value that the window's
// fixed state should produce.
struct module_case {
  const char* name;
  const char* cmd;
  json args;
  bool ok;
  json value;
};

class module_answers : public runtime_fixture, public ::testing::WithParamInterface<module_case> {};

// The dumped value is printed when the success flag is wrong, so an unexpected error text is
// visible.
TEST_P(module_answers, match_the_window_and_the_path_rules) {
  const module_case& c = GetParam();
  const answer got = call(c.cmd, c.args);
  EXPECT_EQ(got.ok, c.ok) << got.value.dump();
  EXPECT_EQ(got.value, c.value);
}

// The expected values come from fake_window and fake_platform. The monitor at (1700, 10) is
// Virtual-2, which spans x from 1600 to 2399, while (-5, 10) lies on no monitor and gives null.
// The webview height 836 comes from the fake's webview size. The directory "home" becomes
// "/home/agent", and "x/../y" then collapses to "y". In join, resolve and extname the expectations
// show how the parts combine: an absolute part starts resolve over, and only the last suffix
// counts as the extension.
INSTANTIATE_TEST_SUITE_P(
    reads, module_answers,
    ::testing::Values(
        module_case{"inner_size",
                    "plugin:window|inner_size",
                    json::object(),
                    true,
                    {{"width", 1280}, {"height", 860}}},
        module_case{"inner_size_of_unknown_window",
                    "plugin:window|inner_size",
                    {{"label", "other"}},
                    false,
                    "window not found: other"},
        module_case{"is_resizable", "plugin:window|is_resizable", json::object(), true, true},
        module_case{"is_fullscreen", "plugin:window|is_fullscreen", json::object(), true, false},
        module_case{"theme", "plugin:window|theme", json::object(), true, "light"},
        module_case{"all_windows", "plugin:window|get_all_windows", json::object(), true,
                    json::array({"main"})},
        module_case{"monitor_from_point",
                    "plugin:window|monitor_from_point",
                    {{"x", 1700}, {"y", 10}},
                    true,
                    {{"name", "Virtual-2"},
                     {"size", {{"width", 800}, {"height", 600}}},
                     {"position", {{"x", 1600}, {"y", 0}}},
                     {"scaleFactor", 2.0}}},
        module_case{"monitor_off_screen",
                    "plugin:window|monitor_from_point",
                    {{"x", -5}, {"y", 10}},
                    true,
                    nullptr},
        module_case{"webview_size",
                    "plugin:webview|webview_size",
                    json::object(),
                    true,
                    {{"width", 1280}, {"height", 836}}},
        module_case{"app_name", "plugin:app|name", json::object(), true, "Desk"},
        module_case{"app_version", "plugin:app|version", json::object(), true, "0.1.0"},
        module_case{"app_identifier", "plugin:app|identifier", json::object(), true,
                    "com.example.desk"},
        module_case{"basename", "plugin:path|basename", {{"path", "/a/b/c.txt"}}, true, "c.txt"},
        module_case{"basename_without_ext",
                    "plugin:path|basename",
                    {{"path", "/a/b/c.txt"}, {"ext", ".txt"}},
                    true,
                    "c"},
        module_case{"dirname", "plugin:path|dirname", {{"path", "/a/b/c"}}, true, "/a/b"},
        module_case{"extname", "plugin:path|extname", {{"path", "x.tar.gz"}}, true, "gz"},
        module_case{"extname_missing",
                    "plugin:path|extname",
                    {{"path", "README"}},
                    false,
                    "the path has no extension"},
        module_case{"is_absolute", "plugin:path|is_absolute", {{"path", "rel/x"}}, true, false},
        module_case{"normalize", "plugin:path|normalize", {{"path", "/a/./b/../c/"}}, true, "/a/c"},
        module_case{"join", "plugin:path|join", {{"paths", {"a", "../b", "/c"}}}, true, "b/c"},
        module_case{"join_wrong_type",
                    "plugin:path|join",
                    {{"paths", {"a", 1}}},
                    false,
                    "invalid args `paths` for command `join`: invalid type: sequence, expected "
                    "a sequence of strings"},
        module_case{"resolve", "plugin:path|resolve", {{"paths", {"a", "/b", "c"}}}, true, "/b/c"},
        module_case{"resolve_directory",
                    "plugin:path|resolve_directory",
                    {{"directory", "home"}, {"path", "x/../y"}},
                    true,
                    "/home/agent/y"},
        module_case{"resolve_unknown_directory",
                    "plugin:path|resolve_directory",
                    {{"directory", "attic"}},
                    false,
                    "unknown path directory: attic"},
        module_case{"event_name_checked",
                    "plugin:event|emit",
                    {{"event", "a b"}},
                    false,
                    "Event name must include only alphanumeric characters, `-`, `/`, `:` and "
                    "`_`."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(runtime_fixture, emitted_events_reach_only_their_listeners) {
  // The listen answer is the event id, which later goes into both the delivered script and the
  // unlisten call.
  const answer id = call("plugin:event|listen", {{"event", "ping"}, {"handler", 7}});
  ASSERT_TRUE(id.ok);
  call("plugin:event|listen", {{"event", "other"}, {"handler", 8}});

  EXPECT_TRUE(call("plugin:event|emit", {{"event", "ping"}, {"payload", {{"n", 1}}}}).ok);
  // Only handler 7 listens for "ping", so a single script runs. It calls deliver with that handler
  // and an object holding the event name, the listen id and the payload.
  ASSERT_EQ(main->scripts.size(), 1u);
  EXPECT_EQ(main->scripts[0], "window.__ZUVO_INTERNALS__.deliver(7,{\"event\":\"ping\",\"id\":" +
                                  id.value.dump() + ",\"payload\":{\"n\":1}})");

  // The target "elsewhere" names no window here, so main receives nothing and the script count
  // stays at one.
  call("plugin:event|emit_to", {{"target", "elsewhere"}, {"event", "ping"}});
  EXPECT_EQ(main->scripts.size(), 1u);
  call("plugin:event|unlisten", {{"event", "ping"}, {"eventId", id.value}});
  // After unlisten, emitting "ping" adds no script.
  call("plugin:event|emit", {{"event", "ping"}});
  EXPECT_EQ(main->scripts.size(), 1u);
}

TEST_F(runtime_fixture, closing_the_last_window_ends_the_loop_with_status_zero) {
  // An unknown label changes nothing, so quit_status keeps the fake's starting value of -1.
  rt->window_closed("not-a-window");
  EXPECT_EQ(backend.quit_status, -1);
  // main is the only window, so closing it calls quit with 0 and leaves no windows.
  rt->window_closed("main");
  EXPECT_EQ(backend.quit_status, 0);
  EXPECT_TRUE(rt->windows().empty());
}

}  // namespace
}  // namespace runtime_test

namespace runtime_test {
namespace {

TEST(runtime_windows, two_windows_with_one_label_fail_the_setup) {
  fake_platform backend;
  shell::AppContext context = desk_like_context();
  // This copies the single main window, which gives two windows with the same label.
  context.config.windows.push_back(context.config.windows.front());
  // The runtime has no plug-ins and no application handler; it is only used to run window setup.
  shell::runtime rt(std::move(context), {}, nullptr, backend);
  const auto made = rt.create_windows();
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, "a window with label `main` already exists");
}

}  // namespace
}  // namespace runtime_test
