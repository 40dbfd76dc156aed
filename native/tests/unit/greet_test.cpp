// The application's command handler: `greet` and its exact texts, and
// declining every other name.
#include <gtest/gtest.h>

#include "command_handler.hpp"
#include "shell/ipc_message.hpp"

namespace {

using json = nlohmann::json;

// Records what the handler did with one call: whether it claimed it, how many times the responder
// fired, and the last ok flag and value that responder received.
struct outcome {
  bool handled = false;
  int answers = 0;
  bool ok = false;
  json value;
};

// The responder captures out by reference, so any answer given inside commandHandler is written
// into out before the handler's return value is stored and out is returned.
outcome handle(std::string command, shell::payload args) {
  outcome out;
  shell::Invocation call;
  call.command = std::move(command);
  call.args = std::move(args);
  call.respond = shell::responder(call.command, [&out](bool ok, const json& v) {
    ++out.answers;
    out.ok = ok;
    out.value = v;
  });
  out.handled = zuvo::commandHandler(std::move(call));
  return out;
}

std::string greeting(const std::string& name) {
  return "Hello, " + name + "! You've been greeted from the native side.";
}

// The arguments of a message as the page's bridge sends it (a message the
// bridge refuses gives arguments without `name`).
shell::payload sent(const std::string& message) {
  auto decoded = shell::decode_ipc_message(message);
  return decoded ? decoded->args : shell::payload(json{{"refused", decoded.error().message}});
}

std::string invalid(const std::string& detail) {
  return "invalid args `name` for command `greet`: " + detail;
}

struct greet_case {
  const char* name;
  shell::payload args;
  bool ok;
  std::string text;
};

class greet : public ::testing::TestWithParam<greet_case> {};

// Each case must be claimed and answered exactly once, and the value is compared as a JSON string
// whether it is the greeting or the argument error.
TEST_P(greet, answers_once_with_the_greeting_or_the_argument_error) {
  const greet_case& c = GetParam();
  const outcome out = handle("greet", c.args);
  EXPECT_TRUE(out.handled);
  EXPECT_EQ(out.answers, 1);
  EXPECT_EQ(out.ok, c.ok);
  EXPECT_EQ(out.value, json(c.text));
}

// The last lambda turns each case's name into its test name. The cases show that the name is
// passed through byte for byte, that extra members are ignored, and that a non-object gives the
// same missing-key error as an empty object. A null value counts as a wrong type, not as a missing
// key.
INSTANTIATE_TEST_SUITE_P(
    names, greet,
    ::testing::Values(
        greet_case{"plain", json{{"name", "Ama"}}, true, greeting("Ama")},
        greet_case{"empty", json{{"name", ""}}, true, greeting("")},
        greet_case{"unchanged", json{{"name", "  <\"Kofi\">\n\u0190si  "}}, true,
                   greeting("  <\"Kofi\">\n\u0190si  ")},
        greet_case{"other_members_ignored", json{{"name", "Esi"}, {"extra", 1}}, true,
                   greeting("Esi")},
        greet_case{"missing", json::object(), false,
                   invalid("command greet missing required key name")},
        greet_case{"not_an_object", json::array({"Ama"}), false,
                   invalid("command greet missing required key name")},
        greet_case{"number", json{{"name", 42}}, false,
                   invalid("invalid type: integer `42`, expected a string")},
        greet_case{"null_is_a_type_mismatch", json{{"name", nullptr}}, false,
                   invalid("invalid type: null, expected a string")},
        greet_case{"boolean", json{{"name", true}}, false,
                   invalid("invalid type: boolean `true`, expected a string")},
        // JSON.stringify({id: 1, cmd: "greet", args: {name: "\ud800"}})
        greet_case{"lone_surrogate", sent(R"({"id":1,"cmd":"greet","args":{"name":"\ud800"}})"),
                   false, invalid("invalid type: string with a lone surrogate, expected a string")},
        greet_case{"surrogate_pair",
                   sent(R"({"id":1,"cmd":"greet","args":{"name":"\ud83d\ude00"}})"), true,
                   greeting("\xf0\x9f\x98\x80")},
        greet_case{"bytes", shell::byte_buffer{1, 2}, false,
                   invalid("command greet expected a value for key name but the IPC call used "
                           "a bytes payload")}),
    [](const auto& info) { return std::string(info.param.name); });

// Each name differs from "greet" only in case, surrounding spaces, length or a prefix, so passing
// shows the match is exact.
TEST(command_handler, declines_every_other_name_without_answering) {
  for (const char* name : {"Greet", "greet ", " greet", "GREET", "gree", "", "plugin:greet"}) {
    // Declining leaves the call to the shell; the dropped responder's own
    // fallback is what fires here, never a greeting.
    const outcome out = handle(name, json{{"name", "Ama"}});
    EXPECT_FALSE(out.handled) << name;
    EXPECT_NE(out.value, json(greeting("Ama"))) << name;
  }
}

}  // namespace
