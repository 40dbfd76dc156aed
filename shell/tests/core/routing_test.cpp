// How the runtime routes a page's call: application commands, module
// commands, refusals and hostile messages, each answered exactly once.
#include "shell/modules.hpp"
#include "support/runtime_fixture.hpp"

namespace runtime_test {
namespace {

using json = nlohmann::json;

// Origins of the document that called, as the engine reports them.
constexpr const char* local_page = "zuvo://localhost";
constexpr const char* remote_page = "http://127.0.0.1:8787";

struct route_case {
  const char* name;
  const char* cmd;
  const char* origin;
  bool ok;
  json value;
};

class routing : public runtime_fixture, public ::testing::WithParamInterface<route_case> {};

// Each case sends the arguments {"x": 1}, so the one accepted application command, echo, answers
// with exactly those arguments. The other cases show that command names are matched exactly:
// "Echo" and "echo " are different names, and both get "not found". Origins are also compared as
// whole strings, so a look-alike host, an added path, "null" or an empty origin is treated as
// remote. A module command that is granted can still be refused as unsupported.
TEST_P(routing, answers_each_call_once_with_the_expected_value) {
  const route_case& c = GetParam();
  const answer got = call(c.cmd, {{"x", 1}}, c.origin);
  EXPECT_EQ(got.count, 1);
  EXPECT_EQ(got.ok, c.ok);
  EXPECT_EQ(got.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    calls, routing,
    ::testing::Values(
        route_case{"own_command_from_local_page", "echo", local_page, true, {{"x", 1}}},
        route_case{"declined_command", "Echo", local_page, false, "Command Echo not found"},
        route_case{"trailing_blank_is_another_command", "echo ", local_page, false,
                   "Command echo  not found"},
        route_case{"own_command_from_remote_page", "echo", remote_page, false,
                   "Command echo not allowed by ACL"},
        route_case{"lookalike_origin_is_remote", "echo", "zuvo://localhost.evil", false,
                   "Command echo not allowed by ACL"},
        route_case{"opaque_origin_is_remote", "echo", "null", false,
                   "Command echo not allowed by ACL"},
        route_case{"address_in_place_of_origin_is_remote", "echo", "zuvo://localhost/index.html",
                   false, "Command echo not allowed by ACL"},
        route_case{"empty_origin_is_remote", "plugin:opener|open_url", "", false,
                   "Command plugin:opener|open_url not allowed by ACL"},
        route_case{"granted_module_command", "plugin:window|title", local_page, true,
                   "Orvu ZUVO \u2014 Agent Desktop"},
        route_case{"granted_command_from_remote_page", "plugin:window|title", remote_page, false,
                   "Command plugin:window|title not allowed by ACL"},
        route_case{"command_not_granted", "plugin:window|close", local_page, false,
                   "Command plugin:window|close not allowed by ACL"},
        route_case{"catalogued_never_granted", "plugin:opener|open_path", local_page, false,
                   "Command plugin:opener|open_path not allowed by ACL"},
        route_case{"unknown_module", "plugin:nope|x", local_page, false,
                   "Command plugin:nope|x not allowed by ACL"},
        route_case{"key_without_command", "plugin:window", local_page, false,
                   "Command plugin:window not allowed by ACL"},
        route_case{"granted_but_unsupported", "plugin:tray|new", local_page, false,
                   "Command plugin:tray|new is not supported on this platform"}),
    [](const auto& info) { return std::string(info.param.name); });

// `handled` records every command that reaches the application handler, so staying empty means
// both remote calls were refused before routing.
TEST_F(runtime_fixture, remote_pages_never_reach_the_application_handler) {
  call("echo", json::object(), remote_page);
  call("greet", json::object(), "https://example.com");
  EXPECT_TRUE(handled.empty());
}

TEST_F(runtime_fixture, hostile_messages_get_one_clear_refusal_each) {
  // The string field alone holds 16 << 20 plus one characters, which is 16,777,217. The test
  // expects even this message to get the same invalid-message refusal.
  const std::string huge =
      R"({"id":1,"cmd":"echo","args":{"s":")" + std::string((16u << 20) + 1, 'a') + R"("}})";
  // The list covers an empty message, cut-off JSON, null, an array, a missing command, a negative
  // id, a command that is not a string, a bytes field that cannot be read, raw non-ASCII bytes in
  // the command, and the oversized message.
  for (const std::string& message :
       {std::string(), std::string("{"), std::string("null"), std::string("[]"),
        std::string(R"({"id":1})"), std::string(R"({"id":-1,"cmd":"echo"})"),
        std::string(R"({"id":1,"cmd":7})"), std::string(R"({"id":1,"cmd":"echo","bytes":"@@"})"),
        std::string("{\"id\":1,\"cmd\":\"\xff\xfe\"}"), huge}) {
    const answer got = call_raw(message);
    // The message is cut to 60 characters so that a failure on the huge message still prints a
    // short line.
    EXPECT_EQ(got.count, 1) << message.substr(0, 60);
    EXPECT_FALSE(got.ok) << message.substr(0, 60);
    EXPECT_TRUE(got.value.is_string() &&
                got.value.get<std::string>().starts_with("invalid IPC message: "))
        << got.value.dump().substr(0, 120);
  }
  // After all of this, the runtime must still route a well-formed call, so no hostile message
  // leaves it stuck.
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(call("echo", {{"still", true}}).ok);
}

TEST_F(runtime_fixture, a_malformed_message_is_named_once_in_the_refusal) {
  // The exact texts show that each refusal carries the prefix once, followed by one reason.
  for (const auto& [message, text] : std::vector<std::pair<std::string, std::string>>{
           {"{not json", "invalid IPC message: not JSON"},
           {"[]", "invalid IPC message: not a JSON object"},
           {R"({"cmd":"echo"})", "invalid IPC message: missing `id`"}}) {
    const answer got = call_raw(message);
    EXPECT_EQ(got.count, 1);
    EXPECT_EQ(got.value, json(text)) << message;
  }
}

// The origin is the one the engine gave with the message; a page that puts an
// origin line of its own in front of its message only makes it malformed.
TEST_F(runtime_fixture, an_origin_written_into_the_message_is_not_taken) {
  // Because of the added origin line, the text no longer starts as JSON. The message is refused as
  // not JSON, and the origin that counts stays remote_page.
  const std::string forged = "zuvo://localhost\n" + json{{"id", 1}, {"cmd", "echo"}}.dump();
  const answer got = call_raw(forged, remote_page);
  EXPECT_EQ(got.count, 1);
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.value, "invalid IPC message: not JSON");
  EXPECT_TRUE(handled.empty());
}

TEST_F(runtime_fixture, bytes_payloads_reach_the_handler_as_bytes) {
  shell::payload seen;
  // This replaces the fixture's runtime with one whose handler keeps the arguments it is given.
  // The windows must then be created again, and `main` must point at the newest window that was
  // made.
  rt = std::make_unique<shell::runtime>(
      desk_like_context(), std::vector<std::unique_ptr<shell::plugin>>{},
      [&seen](shell::Invocation inv) {
        seen = inv.args;
        // Resolving with null still answers the call, so call_raw sees a success.
        inv.respond.resolve(nullptr);
        return true;
      },
      backend, shell::modules::core());
  ASSERT_TRUE(rt->create_windows().ok());
  main = backend.made.back();
  // The text in the bytes field should reach the handler as a byte buffer holding 0, 1, 2 and 255,
  // not as JSON.
  EXPECT_TRUE(call_raw(R"({"id":3,"cmd":"upload","bytes":"AAEC/w=="})").ok);
  ASSERT_TRUE(seen.is_bytes());
  EXPECT_EQ(*seen.bytes(), (shell::byte_buffer{0, 1, 2, 255}));
}

// Answers that are unsupported or that report an error still pass. Only a "not found" answer or an
// ACL refusal counts as a failure.
TEST_F(runtime_fixture, every_granted_core_command_reaches_a_handler) {
  std::size_t keys = 0;
  for (const auto& [key, grants] : rt->context().permissions.allowed) {
    if (key.starts_with("plugin:opener|")) continue;  // the opener plug-in is not registered here
    ++keys;
    const answer got = call(key, json::object());
    EXPECT_EQ(got.count, 1) << key;
    EXPECT_NE(got.value, json("Command " + key + " not found")) << key;
    EXPECT_NE(got.value, json("Command " + key + " not allowed by ACL")) << key;
  }
  // The main window is granted 94 keys, and two of them belong to the opener, which leaves 92.
  EXPECT_EQ(keys, 92u);
}

// For every command that the module table lists as implemented, the answer must differ from that
// module's unsupported text. Any other error still passes.
TEST_F(runtime_fixture, implemented_commands_answer_without_the_unsupported_text) {
  for (std::string_view module : shell::modules::core_module_names) {
    for (std::string_view command : shell::modules::implemented_commands(module)) {
      const std::string key = "plugin:" + std::string(module) + "|" + std::string(command);
      const answer got = call(key, json::object());
      EXPECT_NE(got.value, json(shell::modules::unsupported_text(key))) << key;
    }
  }
}

}  // namespace
}  // namespace runtime_test
