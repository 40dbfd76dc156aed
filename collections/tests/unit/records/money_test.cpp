/*
 * Tests the money helpers. parse_amount reads a JSON number's text in cedis into whole pesewas,
 * amount_to_json writes pesewas back as a JSON number, and format_cedis builds the display text
 * used in messages.
 */
#include "records/money.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace collections {
namespace {

// Exponents move the decimal point before rounding is judged: 1.5e2 is 150 cedis, or 15000
// pesewas, and 15E-1 is 1.5 cedis, or 150 pesewas. Digits past the second decimal must be zero,
// and ten billion cedis is the largest amount. A minus sign, zero, empty text or non-numeric text
// all give not_positive, even -0.001.
TEST(ParseAmount, ReadsJsonNumberTextToThePesewa) {
  const struct {
    const char* text;
    Pesewas pesewas;
    AmountError error;
  } cases[] = {
      {"150", 15000, AmountError::none},
      {"150.5", 15050, AmountError::none},
      {"150.50", 15050, AmountError::none},
      {"150.500", 15050, AmountError::none},
      {"0.01", 1, AmountError::none},
      {"0.1", 10, AmountError::none},
      {"1.5e2", 15000, AmountError::none},
      {"15E-1", 150, AmountError::none},
      {"1e-2", 1, AmountError::none},
      {"12345678.99", 1234567899, AmountError::none},
      {"10000000000", kMaxPesewas, AmountError::none},
      {"10000000000.01", 0, AmountError::too_large},
      {"1e20", 0, AmountError::too_large},
      {"123456789012345678901234567890", 0, AmountError::too_large},
      {"0.001", 0, AmountError::fraction_of_pesewa},
      {"150.505", 0, AmountError::fraction_of_pesewa},
      {"1e-3", 0, AmountError::fraction_of_pesewa},
      {"1e-99999999999", 0, AmountError::fraction_of_pesewa},
      {"0", 0, AmountError::not_positive},
      {"0.00", 0, AmountError::not_positive},
      {"-0", 0, AmountError::not_positive},
      {"-5", 0, AmountError::not_positive},
      {"-0.001", 0, AmountError::not_positive},
      {"", 0, AmountError::not_positive},
      {"abc", 0, AmountError::not_positive},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_amount(c.text);
    EXPECT_EQ(parsed.error, c.error) << c.text;
    EXPECT_EQ(parsed.pesewas, c.pesewas) << c.text;
  }
}

// Trailing zeros are dropped, so 30 pesewas is written as 0.3 and 15000 as 150.
TEST(AmountToJson, WritesTheShortestExactDecimal) {
  const struct {
    Pesewas pesewas;
    const char* json;
  } cases[] = {{15000, "150"},
               {15050, "150.5"},
               {1, "0.01"},
               {10, "0.1"},
               {30, "0.3"},
               {123456789, "1234567.89"},
               {kMaxPesewas - 1, "9999999999.99"},
               {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(amount_to_json(c.pesewas).dump(), c.json) << c.pesewas;
}

// Unlike the JSON form, two decimals are always shown and thousands are separated by commas.
TEST(FormatCedis, GroupsThousandsForMessages) {
  EXPECT_EQ(format_cedis(123450), "GHS 1,234.50");
  EXPECT_EQ(format_cedis(5), "GHS 0.05");
  EXPECT_EQ(format_cedis(100000000), "GHS 1,000,000.00");
}

}  // namespace
}  // namespace collections
