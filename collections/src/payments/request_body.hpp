#pragma once
// Decodes a JSON request body into its top-level members, keeping each number
// as the text it was written in so that money is read exactly (see money.hpp).

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace collections {

struct JsonMember {
  enum class Kind { null, boolean, number, string, object, array };
  Kind kind = Kind::null;
  std::string text;  // the string's value, or the number as written
};

struct DecodedBody {
  std::map<std::string, JsonMember, std::less<>> members;
  std::string error;  // empty when the body is a JSON object
};

/// Parses text as one JSON object. Refuses anything that is not valid JSON,
/// not an object, or names a member twice (which reader should win is
/// ambiguous, so neither does).
DecodedBody decode_object(std::string_view text);

}  // namespace collections
