/*
 * Streams the JSON through a SAX handler instead of building a document. The handler tracks
 * nesting depth and stores only members whose value starts at depth one. On a repeated name or a
 * syntax error it writes an error into the DecodedBody and stops the parse. decode_object then
 * clears the members whenever an error was set or the top level was not an object, so a caller
 * sees members or an error, never both.
 */
#include "payments/request_body.hpp"

#include <nlohmann/json.hpp>

namespace collections {
namespace {

// SAX handler that records the members at depth one and only the kind of
// anything nested deeper.
class TopLevelMembers : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit TopLevelMembers(DecodedBody& out) : out_(out) {}

  bool null() override { return value(JsonMember::Kind::null, {}); }
  bool boolean(bool) override { return value(JsonMember::Kind::boolean, {}); }
  bool number_integer(number_integer_t v) override {
    return value(JsonMember::Kind::number, std::to_string(v));
  }
  bool number_unsigned(number_unsigned_t v) override {
    return value(JsonMember::Kind::number, std::to_string(v));
  }
  // The float is kept as the text it was written in, so "150.50" stays "150.50" for parse_amount
  // instead of becoming a double.
  bool number_float(number_float_t, const string_t& text) override {
    return value(JsonMember::Kind::number, text);
  }
  bool string(string_t& v) override { return value(JsonMember::Kind::string, v); }
  bool binary(binary_t&) override { return value(JsonMember::Kind::string, {}); }

  bool start_object(std::size_t) override {
    if (depth_ == 0) top_is_object_ = true;
    // The outermost object records nothing. A nested object at depth one is recorded as kind
    // object, and value's depth check skips everything inside it.
    const bool ok = depth_ == 0 || value(JsonMember::Kind::object, {});
    ++depth_;
    return ok;
  }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override {
    const bool ok = value(JsonMember::Kind::array, {});
    ++depth_;
    return ok;
  }
  bool end_array() override { return --depth_, true; }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    // A value is recorded before the next key arrives, so a repeated name is already in members
    // when this check runs.
    if (out_.members.contains(name)) {
      out_.error = "The request names \"" + name + "\" more than once";
      return false;
    }
    key_ = name;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // Error id 406 is the library's number-out-of-range error, as for 1e400.
    out_.error = e.id == 406 ? "A number in the request body is out of range"
                             : "The request body is not valid JSON";
    return false;
  }

  [[nodiscard]] bool top_is_object() const { return top_is_object_; }

 private:
  bool value(JsonMember::Kind kind, std::string text) {
    if (depth_ == 1) out_.members.emplace(key_, JsonMember{kind, std::move(text)});
    return true;
  }

  DecodedBody& out_;
  int depth_ = 0;
  bool top_is_object_ = false;
  std::string key_;
};

}  // namespace

DecodedBody decode_object(std::string_view text) {
  DecodedBody body;
  TopLevelMembers handler(body);
  const bool ok = nlohmann::json::sax_parse(text, &handler);
  if (!ok || !body.error.empty()) {
    if (body.error.empty()) body.error = "The request body is not valid JSON";
    body.members.clear();
  } else if (!handler.top_is_object()) {
    body.error = "The request body must be a JSON object";
    body.members.clear();
  }
  return body;
}

}  // namespace collections
