#include "shell/ipc_message.hpp"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

TEST(DecodeIpcMessage, readsIdCommandAndJsonOrBytesPayload) {
  auto greet = shell::decode_ipc_message(R"({"id":7,"cmd":"greet","args":{"name":"Ada"}})");
  ASSERT_TRUE(greet) << greet.error().message;
  EXPECT_EQ(greet->id, 7U);
  EXPECT_EQ(greet->cmd, "greet");
  EXPECT_EQ(*greet->args.json(), (json{{"name", "Ada"}}));

  auto bare = shell::decode_ipc_message(R"({"cmd":"plugin:window|title","id":0})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare->args.json(), json::object());

  auto bytes =
      shell::decode_ipc_message(R"({"id":18446744073709551615,"cmd":"greet","bytes":"AAEC/w=="})");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->id, 18446744073709551615ULL);
  EXPECT_EQ(*bytes->args.bytes(), (shell::byte_buffer{0, 1, 2, 255}));

  auto empty = shell::decode_ipc_message(R"({"id":1,"cmd":"x","bytes":""})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->args.is_bytes());

  auto nested = shell::decode_ipc_message(R"({"id":1,"cmd":"x","args":{"s":")" +
                                          std::string(500, '[') + R"("}})");
  EXPECT_TRUE(nested) << "brackets inside strings are text";
}

TEST(DecodeIpcMessage, refusesMalformedMessagesWithAReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "not JSON"},
      {"{", "not JSON"},
      {R"({"id":1,"cmd":"x"} trailing)", "not JSON"},
      {"{\"id\":1,\"cmd\":\"\xff\"}", "not JSON"},
      {"[]", "not a JSON object"},
      {"null", "not a JSON object"},
      {R"({"cmd":"x"})", "missing `id`"},
      {R"({"id":-1,"cmd":"x"})", "`id` must be a non-negative integer"},
      {R"({"id":1.5,"cmd":"x"})", "`id` must be a non-negative integer"},
      {R"({"id":"1","cmd":"x"})", "`id` must be a non-negative integer"},
      {R"({"id":1})", "missing `cmd`"},
      {R"({"id":1,"cmd":5})", "`cmd` must be a string"},
      {R"({"id":1,"cmd":"x","args":{},"bytes":""})", "`args` and `bytes` exclude each other"},
      {R"({"id":1,"cmd":"x","bytes":5})", "`bytes` must be a base64 string"},
      {R"({"id":1,"cmd":"x","bytes":"abc"})",
       "invalid base64 payload: length is not a multiple of 4"},
      {R"({"id":1,"cmd":"x","bytes":"ab!="})", "invalid base64 payload: unexpected character"},
      {R"({"id":1,"cmd":"x","bytes":"AA=A"})", "invalid base64 payload: unexpected character"},
      {R"({"id":1,"cmd":"x","bytes":"A==="})", "invalid base64 payload: unexpected character"},
      {R"({"id":1,"cmd":"x","bytes":"AAF="})", "invalid base64 payload: non-zero padding bits"},
      {R"({"id":1,"cmd":"x","bytes":"AB=="})", "invalid base64 payload: non-zero padding bits"},
      {R"({"id":1,"cmd":"x","callback":1})", "unexpected member `callback`"},
      {R"({"id":1,"cmd":"x",")" + std::string(5000, 'k') + R"(":1})",
       "unexpected member `" + std::string(40, 'k') + "…`"},
      {R"({"id":1,"cmd":"x",")" + std::string(39, 'k') + "é" + R"(":1})",
       "unexpected member `" + std::string(39, 'k') + "…`"},
      {R"({"id":1,"cmd":"x","args":)" + std::string(200, '[') + std::string(200, ']') + "}",
       "nested too deeply"},
      {std::string(shell::max_ipc_message_size + 1, ' '), "larger than 16 MiB"},
  };
  for (const auto& [text, reason] : cases) {
    const auto message = shell::decode_ipc_message(text);
    ASSERT_FALSE(message) << text.substr(0, 60);
    EXPECT_EQ(message.error().message, "invalid IPC message: " + reason) << text.substr(0, 60);
    EXPECT_EQ(message.error().code, shell::error_code::invalid_argument);
  }
}

TEST(DecodeBase64, roundTripsEveryPaddingLength) {
  EXPECT_EQ(shell::decode_base64("").value(), shell::byte_buffer{});
  EXPECT_EQ(shell::decode_base64("Zg==").value(), (shell::byte_buffer{'f'}));
  EXPECT_EQ(shell::decode_base64("Zm8=").value(), (shell::byte_buffer{'f', 'o'}));
  EXPECT_EQ(shell::decode_base64("Zm9v").value(), (shell::byte_buffer{'f', 'o', 'o'}));
  EXPECT_EQ(shell::decode_base64("Zm9vYmFy").value(),
            (shell::byte_buffer{'f', 'o', 'o', 'b', 'a', 'r'}));
  EXPECT_FALSE(shell::decode_base64("Zm9v\n"));
  EXPECT_FALSE(shell::decode_base64("===="));
}

}  // namespace

namespace {

// Both ways of decoding give the same message or the same error for `text`.
void expect_same_as_tree(const std::string& text) {
  const auto fast = shell::decode_ipc_message(text);
  const auto tree = shell::decode_ipc_message_tree(text);
  ASSERT_EQ(fast.ok(), tree.ok()) << text.substr(0, 80);
  if (!fast) {
    EXPECT_EQ(fast.error().message, tree.error().message) << text.substr(0, 80);
    return;
  }
  EXPECT_EQ(fast->id, tree->id) << text.substr(0, 80);
  EXPECT_EQ(fast->cmd, tree->cmd) << text.substr(0, 80);
  EXPECT_EQ(fast->args, tree->args) << text.substr(0, 80);
}

}  // namespace

// The one-pass reading of the bridge's own shape must never decide
// differently from the full tree: every near miss of the shape falls through.
TEST(DecodeIpcMessage, bridgeShapeDecodesAsTheTreeDoes) {
  const std::vector<std::string> texts = {
      R"({"id":1,"cmd":"greet","args":{"name":"Ada"}})",
      R"({"id":0,"cmd":"plugin:window|title"})",
      R"({"id":18446744073709551615,"cmd":"x","args":[]})",
      R"({"id":18446744073709551616,"cmd":"x","args":[]})",  // one past 64 bits
      R"({"id":99999999999999999999,"cmd":"x","args":[]})",  // far past
      R"({"id":01,"cmd":"x","args":{}})",                    // leading zero
      R"({"id":1e3,"cmd":"x","args":{}})",
      R"({"id":-1,"cmd":"x","args":{}})",
      R"({"id":1,"cmd":"","args":null})",
      R"({"id":1,"cmd":"}","args":"}"})",
      R"({"id":1,"cmd":"a\"b","args":{}})",  // escape in the command
      R"({"id":1,"cmd":"a\u0062","args":{}})",
      "{\"id\":1,\"cmd\":\"caf\xc3\xa9\",\"args\":{}}",  // non-ASCII command
      "{\"id\":1,\"cmd\":\"\xff\",\"args\":{}}",
      "{\"id\":1,\"cmd\":\"a\tb\",\"args\":{}}",            // raw control character
      R"({"id":1,"cmd":"x","args":{"s":"\ud800"}})",        // lone surrogate
      R"({"id":1,"cmd":"x","args":{"s":"\ud83d\ude00"}})",  // a pair
      R"({"id":1,"cmd":"x","args":{"s":"\\u"}})",
      "{\"id\":1,\"cmd\":\"x\",\"args\":{\"s\":\"\xc3\"}}",  // cut UTF-8 in the arguments
      R"({"id":1,"cmd":"x","args":{}} )",                    // trailing space
      R"({"id":1,"cmd":"x","args":{} })",
      R"({"id":1,"cmd":"x","args":})",
      R"({"id":1,"cmd":"x","args":{}}})",
      R"({"id":1,"cmd":"x","args":{},"id":2})",  // a member again
      R"({"id":1,"cmd":"x","args":{},"bytes":""})",
      R"({"id":1,"cmd":"x","bytes":"AAEC"})",
      R"({"id":1,"cmd":"x","extra":1})",
      R"({"id":1,"cmd":"x",})",
      R"({"id":1,"cmd":"x")",
      R"({"id":1,"cmd":"x})",
      R"({"id":1,"cmd":})",
      R"({"id":,"cmd":"x"})",
      R"({"id":1})",
      R"({"id":1,"cmd":"x","args":)" + std::string(200, '[') + std::string(200, ']') + "}",
      R"({"id":1,"cmd":"x","args":)" + std::string(100, '[') + std::string(100, ']') + "}",
      R"({"id":1,"cmd":"x","args":{"name":")" + std::string(100000, 'n') + R"("}})",
      // A NUL byte ends the JSON reader's input: after the arguments it hid
      // what followed from the one-pass reading but not from the tree.
      R"({"id":4,"cmd":"x","args":{".ame":42.5})" + std::string(40, '\0') + "}",
      R"({"id":4,"cmd":"x","args":{"s":")" + std::string(1, '\0') + R"("}})",
  };
  for (const std::string& text : texts) expect_same_as_tree(text);
}

// A page writes what it likes after the relay's line: a line of its own that
// names another origin stays part of the message, so the origin is always the
// relay's, and that message is not JSON.
TEST(SplitRelayed, takesTheOriginFromTheFirstLineOnly) {
  const auto forged = shell::split_relayed("https://evil.example\nzuvo://localhost\n{\"id\":1}");
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->origin, "https://evil.example");
  EXPECT_EQ(forged->message, "zuvo://localhost\n{\"id\":1}");
  EXPECT_FALSE(shell::decode_ipc_message(forged->message));

  const auto empty = shell::split_relayed("null\n");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->origin, "null");
  EXPECT_EQ(empty->message, "");
  EXPECT_FALSE(shell::split_relayed("zuvo://localhost{\"id\":1}"));
  EXPECT_FALSE(shell::split_relayed(""));
}

// The answer is written around the value without a JSON object; it must read
// back as the object the page expects, for every kind of value.
TEST(AnswerText, readsBackAsTheAnswerObject) {
  const std::vector<json> values = {nullptr,
                                    true,
                                    0,
                                    -1,
                                    1.5,
                                    "",
                                    "Hello, Ada!",
                                    "\"quoted\"\n\\",
                                    json::array({1, "a"}),
                                    json{{"nested", {{"deep", json::array()}}}},
                                    "caf\u00e9 \U0001F600"};
  for (const bool ok : {true, false}) {
    for (const json& value : values) {
      const json answer = json::parse(shell::answer_text(ok, value));
      EXPECT_EQ(answer, (json{{"ok", ok}, {ok ? "value" : "error", value}})) << value.dump();
    }
  }
  EXPECT_EQ(shell::answer_text(true, "hi"), R"({"ok":true,"value":"hi"})");
  EXPECT_EQ(shell::answer_text(false, "no"), R"({"error":"no","ok":false})");
  // Bytes that are not UTF-8 (a handler's own text) still give a well-formed answer.
  const std::string text = shell::answer_text(true, std::string("a\xff"
                                                                "b"));
  EXPECT_EQ(json::parse(text).at("value"),
            "a\xef\xbf\xbd"
            "b");
}
