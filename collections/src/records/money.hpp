#pragma once
// Money is kept as whole pesewas (1 GHS = 100 pesewas) everywhere inside the
// service and the database; the wire speaks decimal cedis. These functions are
// the only place where the two meet.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace collections {

using Pesewas = std::int64_t;

/// Far above any hospital invoice, and far below where a double stops
/// representing every pesewa exactly.
inline constexpr Pesewas kMaxPesewas = 1'000'000'000'000;  // GHS 10 billion

enum class AmountError { none, not_positive, fraction_of_pesewa, too_large };

struct ParsedAmount {
  Pesewas pesewas = 0;
  AmountError error = AmountError::none;
};

/// Reads the text of a JSON number exactly, without going through a double:
/// "150.5" is 15050 pesewas, "1.5e2" is 15000, "0.001" is refused. Trailing
/// zeros do not count as decimals ("150.500" is 15050).
ParsedAmount parse_amount(std::string_view number_text);

/// The amount as a JSON number of cedis: 15000 gives 150, 15050 gives 150.5.
nlohmann::ordered_json amount_to_json(Pesewas amount);

/// The amount for a message to the agent: "GHS 1,234.50".
std::string format_cedis(Pesewas amount);

}  // namespace collections
