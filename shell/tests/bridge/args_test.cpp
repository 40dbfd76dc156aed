/*
 * Tests shell::args::get, which reads one named member of a command's payload. It returns the
 * value, or an invalid_argument error whose text begins with the key and command. The cases cover
 * strings, bytes payloads, missing members, non-object payloads, wrong types, numbers out of range
 * and optional members.
 */
#include "shell/args.hpp"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

// Every failure for key name of command greet begins with this text.
const std::string prefix = "invalid args `name` for command `greet`: ";

struct text_case {
  shell::payload args;
  std::string expected;  // the value read, or the full error text
};

TEST(ArgsGetString, readsTheNamedMemberOrGivesTheExactFailureText) {
  // Lookup is case-sensitive and ignores extra members. A bytes payload, even an empty one, gives
  // its own message, while any non-object JSON counts as a missing key. Wrong-type messages show
  // integers, floats and booleans with their value, but null, sequences and maps by kind only.
  const std::vector<text_case> cases = {
      {json{{"name", "Ada"}}, "Ada"},
      {json{{"name", ""}}, ""},
      {json{{"name", "\"<b>\nÉwé 你好"}}, "\"<b>\nÉwé 你好"},
      {json{{"name", "Ada"}, {"extra", 1}, {"Name", 2}}, "Ada"},
      {shell::byte_buffer{1, 2, 3},
       prefix +
           "command greet expected a value for key name but the IPC call used a bytes payload"},
      {shell::byte_buffer{},
       prefix +
           "command greet expected a value for key name but the IPC call used a bytes payload"},
      {json::object(), prefix + "command greet missing required key name"},
      {json{{"Name", "Ada"}}, prefix + "command greet missing required key name"},
      {json::array({"Ada"}), prefix + "command greet missing required key name"},
      {json("Ada"), prefix + "command greet missing required key name"},
      {json(nullptr), prefix + "command greet missing required key name"},
      {json{{"name", 42}}, prefix + "invalid type: integer `42`, expected a string"},
      {json{{"name", -7}}, prefix + "invalid type: integer `-7`, expected a string"},
      {json{{"name", 1.5}}, prefix + "invalid type: floating point `1.5`, expected a string"},
      {json{{"name", nullptr}}, prefix + "invalid type: null, expected a string"},
      {json{{"name", true}}, prefix + "invalid type: boolean `true`, expected a string"},
      {json{{"name", false}}, prefix + "invalid type: boolean `false`, expected a string"},
      {json{{"name", json::array({1, 2})}}, prefix + "invalid type: sequence, expected a string"},
      {json{{"name", json::object()}}, prefix + "invalid type: map, expected a string"},
  };
  for (const auto& c : cases) {
    const auto name = shell::args::get<std::string>(c.args, "greet", "name");
    // On success the value is compared, and on failure the full message, so one expected string
    // checks either outcome.
    const std::string got = name ? name.value() : name.error().message;
    EXPECT_EQ(got, c.expected);
    if (!name) {
      EXPECT_EQ(name.error().code, shell::error_code::invalid_argument);
    }
  }
}

TEST(ArgsGetOtherTypes, readNumbersBooleansAndOptionalsWithTheirOwnExpectations) {
  const json args = {{"flag", "yes"},  {"count", -1},  {"big", 18446744073709551615ULL},
                     {"ratio", 3},     {"whole", 1.0}, {"url", "https://x"},
                     {"none", nullptr}};
  auto message = [](const auto& r) { return r ? std::string("ok") : r.error().message; };
  EXPECT_EQ(
      message(shell::args::get<bool>(args, "cmd", "flag")),
      "invalid args `flag` for command `cmd`: invalid type: string \"yes\", expected a boolean");
  // -1 is the right type for u64 but out of its range, so the message says invalid value rather
  // than invalid type; the same holds for 2^64-1 read as i64.
  EXPECT_EQ(message(shell::args::get<std::uint64_t>(args, "cmd", "count")),
            "invalid args `count` for command `cmd`: invalid value: integer `-1`, expected u64");
  EXPECT_EQ(message(shell::args::get<std::int64_t>(args, "cmd", "big")),
            "invalid args `big` for command `cmd`: invalid value: integer `18446744073709551615`, "
            "expected i64");
  // 1.0 is stored as a float, so it is refused as i64 even though it is whole.
  EXPECT_EQ(
      message(shell::args::get<std::int64_t>(args, "cmd", "whole")),
      "invalid args `whole` for command `cmd`: invalid type: floating point `1.0`, expected i64");
  EXPECT_EQ(shell::args::get<std::int64_t>(args, "cmd", "count").value(), -1);
  EXPECT_EQ(shell::args::get<std::uint64_t>(args, "cmd", "big").value(), 18446744073709551615ULL);
  // An integer member converts to double, and get<json> accepts any value, null included.
  EXPECT_EQ(shell::args::get<double>(args, "cmd", "ratio").value(), 3.0);
  EXPECT_EQ(shell::args::get<json>(args, "cmd", "none").value(), nullptr);
}

TEST(ArgsGetOptional, treatsMissingAndNullAsAbsentButStillChecksTypes) {
  const json args = {{"url", "https://x"}, {"none", nullptr}, {"n", 5}};
  EXPECT_EQ(shell::args::get<std::optional<std::string>>(args, "c", "url").value(), "https://x");
  // A null member and a missing member both give nullopt, but a wrong type and a bytes payload
  // still fail.
  EXPECT_EQ(shell::args::get<std::optional<std::string>>(args, "c", "none").value(), std::nullopt);
  EXPECT_EQ(shell::args::get<std::optional<std::string>>(args, "c", "gone").value(), std::nullopt);
  EXPECT_EQ(shell::args::get<std::optional<std::string>>(args, "c", "n").error().message,
            "invalid args `n` for command `c`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(shell::args::get<std::optional<std::string>>(shell::byte_buffer{}, "c", "url")
                .error()
                .message,
            "invalid args `url` for command `c`: command c expected a value for key url but the "
            "IPC call used a bytes payload");
}

}  // namespace
