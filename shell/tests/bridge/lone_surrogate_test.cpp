// Bridge messages whose strings hold a lone UTF-16 surrogate escape, as
// JSON.stringify writes them for a JavaScript string such as "\ud800": the
// message is decoded, and reading such a string as an argument fails with the
// reader's type-mismatch text instead of seeing altered text.
#include <gtest/gtest.h>

#include "shell/args.hpp"
#include "shell/ipc_message.hpp"

namespace {

using json = nlohmann::json;

const std::string lone_name =
    "invalid args `name` for command `greet`: invalid type: string with a lone surrogate, "
    "expected a string";

shell::payload args_of(const std::string& args_text) {
  auto message = shell::decode_ipc_message(R"({"id":1,"cmd":"greet","args":)" + args_text + "}");
  EXPECT_TRUE(message) << args_text << ": " << message.error().message;
  return message ? message->args : shell::payload();
}

std::string read_name(const shell::payload& args) {
  auto name = shell::args::get<std::string>(args, "greet", "name");
  return name ? *name : name.error().message;
}

TEST(LoneSurrogate, aStringValueHoldingOneIsDecodedButRefusedAsAString) {
  const std::vector<std::string> names = {
      R"("\ud800")",              // high alone
      R"("\udc00")",              // low alone
      R"("\uDBFF")",              // upper-case hex
      R"("Ama\ud800Kofi")",       // between letters
      R"("\ud800\u0041")",        // high followed by another escape
      R"("\ud800\ud800\udc00")",  // a high, then a well-formed pair
      R"("\ude00\ud83d")",        // a pair in the wrong order is two lone halves
      R"("\ud83d\ude00\udc00")",  // a pair, then a low alone
      R"("x\\\ud800")",           // an escaped backslash, then a real escape
  };
  for (const auto& name : names) {
    const shell::payload args = args_of(R"({"name":)" + name + "}");
    EXPECT_EQ(read_name(args), lone_name) << name;
    EXPECT_FALSE(shell::args::get<std::optional<std::string>>(args, "greet", "name")) << name;
  }
}

TEST(LoneSurrogate, wellFormedTextPassesUnchanged) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("\uD83D\uDE00")", "\xf0\x9f\x98\x80"},
      {"\"\xf0\x9f\x98\x80 \xc3\xa9\"", "\xf0\x9f\x98\x80 \xc3\xa9"},
      {R"("\\ud800")", "\\ud800"},  // a backslash and five letters, no escape
      {R"("\ufffd\u00e9")", "\xef\xbf\xbd\xc3\xa9"},
  };
  for (const auto& [name, text] : names)
    EXPECT_EQ(read_name(args_of(R"({"name":)" + name + "}")), text) << name;
}

TEST(LoneSurrogate, onlyTheStringsThatHoldOneAreMarked) {
  // Keys keep the replacement character; the strings around a marked one stay strings.
  const shell::payload args =
      args_of(R"({"k\ud800":"after key","list":["a","\udfff","b",{"\udc00":"c"}],"name":"Esi"})");
  const json& value = *args.json();
  EXPECT_EQ(value.at("k\xef\xbf\xbd"), "after key");
  EXPECT_EQ(value.at("list").at(0), "a");
  EXPECT_EQ(shell::args::describe_found(value.at("list").at(1)), "string with a lone surrogate");
  EXPECT_EQ(value.at("list").at(2), "b");
  EXPECT_EQ(value.at("list").at(3), (json{{"\xef\xbf\xbd", "c"}}));
  EXPECT_EQ(read_name(args), "Esi");
}

TEST(LoneSurrogate, inTheMessagesOwnMembersItIsRefusedLikeAnyOtherWrongValue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"id":1,"cmd":"gre\ud800et"})", "`cmd` must be a string"},
      {R"({"id":1,"cmd":"x","bytes":"\udc00AA="})", "`bytes` must be a base64 string"},
      {R"({"id":1,"cmd":"x","\ud800":1})", "unexpected member `\xef\xbf\xbd`"},
      {R"({"id":1,"cmd":"x","args":{"name":"\ud800"})", "not JSON"},  // still must be JSON
  };
  for (const auto& [text, reason] : cases) {
    const auto message = shell::decode_ipc_message(text);
    ASSERT_FALSE(message) << text;
    EXPECT_EQ(message.error().message, "invalid IPC message: " + reason) << text;
  }
}

TEST(LoneSurrogate, aValueTakenWholeIsRefusedWhenItHoldsOneAnywhere) {
  const shell::payload args = args_of(R"({"payload":{"a":[1,{"b":"\ud800"}]},"plain":[1,"x"]})");
  const auto whole = shell::args::get<json>(args, "emit", "payload");
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().message,
            "invalid args `payload` for command `emit`: invalid type: string with a lone "
            "surrogate, expected any value");
  EXPECT_EQ(shell::args::get<json>(args, "emit", "plain").value(), json::array({1, "x"}));
  EXPECT_EQ(shell::args::get<bool>(args_of(R"({"flag":"\ud800"})"), "c", "flag").error().message,
            "invalid args `flag` for command `c`: invalid type: string with a lone surrogate, "
            "expected a boolean");
}

}  // namespace
