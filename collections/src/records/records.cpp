/*
 * Turns invoices, transactions and day summaries into ordered JSON for the wire. Pesewas become
 * cedis through amount_to_json and times become ISO 8601 text. Transaction IDs are built from a
 * sequence number.
 */
#include "records/records.hpp"

#include <cstdio>

namespace collections {

nlohmann::ordered_json to_json(const Invoice& invoice) {
  return {{"id", invoice.id},
          {"patientName", invoice.patient_name},
          {"patientId", invoice.patient_id},
          {"service", invoice.service},
          {"amount", amount_to_json(invoice.balance())},
          {"total", amount_to_json(invoice.total)},
          {"paid", amount_to_json(invoice.paid)},
          {"status", invoice.status}};
}

nlohmann::ordered_json to_json(const Transaction& t) {
  return {{"id", t.id},
          {"invoiceId", t.invoice_id},
          {"patientName", t.patient_name},
          {"patientId", t.patient_id},
          {"service", t.service},
          {"channel", t.channel},
          {"reference", t.reference},
          {"amount", amount_to_json(t.amount)},
          {"agent", t.agent},
          {"time", iso8601(t.time)}};
}

nlohmann::ordered_json to_json(const DaySummary& summary) {
  // The day's count and total are not stored; they are summed here from the channel entries, so
  // they agree with the channels object: two cash payments of 5000 and one momo of 2500 give count
  // 3 and total 125.
  std::int64_t count = 0;
  Pesewas total = 0;
  auto channels = nlohmann::ordered_json::object();
  for (const auto& c : summary.channels) {
    count += c.count;
    total += c.total;
    // Keys appear in the order of summary.channels, because ordered_json keeps insertion order.
    channels[c.channel] = {{"count", c.count}, {"total", amount_to_json(c.total)}};
  }
  return {{"date", summary.date},
          {"count", count},
          {"total", amount_to_json(total)},
          {"channels", channels}};
}

std::string transaction_id(std::int64_t sequence) {
  char text[32];
  // The padding is a minimum width, so sequence 7 gives TXN-00007 and 123456 gives TXN-123456; 32
  // bytes hold any long long.
  std::snprintf(text, sizeof text, "TXN-%05lld", static_cast<long long>(sequence));
  return text;
}

}  // namespace collections
