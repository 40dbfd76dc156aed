#include "lone_surrogates.hpp"

#include <vector>

#include "shell/payload.hpp"

namespace shell {
namespace {

// The code unit of the "\uXXXX" escape at `at` (the backslash), or -1 when
// the text there is no such escape.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high(long unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool is_low(long unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

surrogate_repair find_lone_surrogates(std::string_view json_text) {
  surrogate_repair found;
  std::size_t ordinal = 0;
  bool in_string = false;
  bool tainted = false;
  std::size_t i = 0;
  while (i < json_text.size()) {
    const char c = json_text[i];
    if (!in_string) {
      // Outside a string only '"' matters; it opens a string token and clears the taint left by
      // the previous one.
      in_string = c == '"';
      tainted = false;
      ++i;
    } else if (c == '"') {
      if (tainted) found.tainted.push_back(ordinal);
      ++ordinal;
      in_string = false;
      ++i;
    } else if (c != '\\') {
      ++i;
    } else if (const long unit = escaped_unit(json_text, i); !is_high(unit) && !is_low(unit)) {
      i += 2;  // any other escape: its second character can be neither '"' nor '\'
    } else if (is_high(unit) && is_low(escaped_unit(json_text, i + 6))) {
      i += 12;  // a well-formed pair
    } else {
      // Copy the text only now, so a text without lone surrogates costs nothing.
      if (found.text.empty()) found.text.assign(json_text);
      // Both the escape and its replacement are six characters long, so `i` points at the same
      // place in `found.text` and in `json_text`.
      found.text.replace(i, 6, "\\ufffd");
      tainted = true;
      i += 6;
    }
  }
  return found;
}

// The repaired bytes are copied unchanged into a binary value; the subtype is what later tells it
// apart from other binary values.
nlohmann::json lone_surrogate_string(std::string_view replaced) {
  return nlohmann::json::binary(std::vector<std::uint8_t>(replaced.begin(), replaced.end()),
                                lone_surrogate_subtype);
}

bool is_lone_surrogate_string(const nlohmann::json& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == lone_surrogate_subtype;
}

const nlohmann::json* find_lone_surrogate_string(const nlohmann::json& value) {
  // A scalar cannot contain anything, so only the value itself is tested.
  if (!value.is_structured()) return is_lone_surrogate_string(value) ? &value : nullptr;
  // Searches with an explicit stack rather than recursion. Iterating an object yields its values,
  // so keys are never tested.
  std::vector<const nlohmann::json*> pending{&value};
  while (!pending.empty()) {
    const nlohmann::json* next = pending.back();
    pending.pop_back();
    // Returns the first match it pops. Children are popped last-pushed first, so later elements
    // are visited before earlier ones.
    if (is_lone_surrogate_string(*next)) return next;
    if (next->is_structured())
      for (const auto& element : *next) pending.push_back(&element);
  }
  return nullptr;
}

}  // namespace shell
