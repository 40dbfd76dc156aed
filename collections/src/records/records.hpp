#pragma once
// The records the desk reads, as the service holds them (money in pesewas),
// and their JSON form on the wire (money in cedis).

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "records/clock.hpp"
#include "records/money.hpp"

namespace collections {

struct Invoice {
  std::string id;  // "INV-2024-00847"
  std::string patient_id;
  std::string patient_name;
  std::string service;
  Pesewas total = 0;
  Pesewas paid = 0;
  std::string status;  // "Unpaid", "Part-paid" or "Paid"

  [[nodiscard]] Pesewas balance() const { return total - paid; }
};

struct Transaction {
  std::string id;  // "TXN-00001"
  std::string invoice_id;
  std::string patient_name;
  std::string patient_id;
  std::string service;
  std::string channel;
  std::string reference;
  Pesewas amount = 0;
  std::string agent;
  Millis time = 0;
};

inline constexpr std::array<const char*, 3> kChannels = {"cash", "card", "momo"};

struct ChannelTotal {
  std::string channel;
  std::int64_t count = 0;
  Pesewas total = 0;
};

/// Count and totals of one UTC day's payments, per channel.
struct DaySummary {
  std::string date;
  std::vector<ChannelTotal> channels;  // one entry per kChannels, in that order
};

/// `amount` is what is still due, the figure the desk prefills as the payment;
/// `total` and `paid` are extra members for other readers.
nlohmann::ordered_json to_json(const Invoice& invoice);
nlohmann::ordered_json to_json(const Transaction& transaction);
nlohmann::ordered_json to_json(const DaySummary& summary);

/// "TXN-" and the sequence number, zero-padded to at least five digits.
std::string transaction_id(std::int64_t sequence);

}  // namespace collections
