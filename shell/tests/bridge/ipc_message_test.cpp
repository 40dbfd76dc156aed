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
