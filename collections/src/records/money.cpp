#include "records/money.hpp"

#include <nlohmann/json.hpp>

namespace collections {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits from text at pos into out.
void take_digits(std::string_view text, std::size_t& pos, std::string& out) {
  while (pos < text.size() && is_digit(text[pos])) out.push_back(text[pos++]);
}

}  // namespace

ParsedAmount parse_amount(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = pos < text.size() && text[pos] == '-';
  if (negative) ++pos;
  std::string digits;
  take_digits(text, pos, digits);
  const std::size_t integer_digits = digits.size();
  if (pos < text.size() && text[pos] == '.') take_digits(text, ++pos, digits);
  // Power of ten that turns the digit string into pesewas.
  std::int64_t shift = 2 - static_cast<std::int64_t>(digits.size() - integer_digits);
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    const bool negative_exponent = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    std::int64_t exponent = 0;
    while (pos < text.size() && is_digit(text[pos])) {
      // Saturate: anything this far out is refused below either way.
      exponent = std::min<std::int64_t>(exponent * 10 + (text[pos++] - '0'), 100'000);
    }
    shift += negative_exponent ? -exponent : exponent;
  }
  if (digits.empty() || pos != text.size()) return {0, AmountError::not_positive};

  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos || negative) return {0, AmountError::not_positive};
  digits.erase(0, first);
  while (shift < 0 && digits.back() == '0') {
    digits.pop_back();
    ++shift;
  }
  if (shift < 0) return {0, AmountError::fraction_of_pesewa};
  // kMaxPesewas has 13 digits; anything longer cannot be within it.
  if (static_cast<std::int64_t>(digits.size()) + shift > 13) return {0, AmountError::too_large};

  Pesewas value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  for (std::int64_t i = 0; i < shift; ++i) value *= 10;
  if (value > kMaxPesewas) return {0, AmountError::too_large};
  return {value, AmountError::none};
}

nlohmann::ordered_json amount_to_json(Pesewas amount) {
  if (amount % 100 == 0) return amount / 100;
  // Division by 100 is correctly rounded, and the shortest text that reads back
  // as that double is the two-decimal value itself, so 15050 is written 150.5.
  return static_cast<double>(amount) / 100.0;
}

std::string format_cedis(Pesewas amount) {
  const bool negative = amount < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  std::string whole = std::to_string(magnitude / 100);
  for (auto at = static_cast<std::ptrdiff_t>(whole.size()) - 3; at > 0; at -= 3) {
    whole.insert(static_cast<std::size_t>(at), ",");
  }
  const auto cents = magnitude % 100;
  return std::string("GHS ") + (negative ? "-" : "") + whole + "." + (cents < 10 ? "0" : "") +
         std::to_string(cents);
}

}  // namespace collections
