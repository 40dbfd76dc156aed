#include "logs/route_label.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "logs/log_text.hpp"

namespace collections {
namespace {

constexpr std::string_view kInvoicePrefix = "/api/invoices/";
constexpr std::string_view kInvoiceRoute = "/api/invoices/{id}";
// Longer than any invoice number; a longer text is not one.
constexpr std::size_t kMaxInvoiceNumberBytes = 32;

// The segment after prefix when path is prefix plus exactly one more segment.
std::optional<std::string_view> one_segment_after(std::string_view path, std::string_view prefix) {
  if (!path.starts_with(prefix)) return std::nullopt;
  const auto rest = path.substr(prefix.size());
  if (rest.find('/') != rest.npos) return std::nullopt;
  return rest;
}

}  // namespace

std::string_view route_template(std::string_view target) {
  const auto path = target.substr(0, target.find('?'));
  static constexpr std::array<std::string_view, 4> kExact = {"/api/transactions", "/api/summary",
                                                             "/healthz", "/readyz"};
  for (const auto exact : kExact) {
    if (path == exact) return exact;
  }
  if (one_segment_after(path, kInvoicePrefix)) return kInvoiceRoute;
  if (one_segment_after(path, "/api/transactions/")) return "/api/transactions/{reference}";
  return "other";
}

bool invoice_number_shaped(std::string_view text) {
  constexpr std::string_view kPrefix = "INV-";
  if (!text.starts_with(kPrefix) || text.size() == kPrefix.size() ||
      text.size() > kMaxInvoiceNumberBytes) {
    return false;
  }
  const auto rest = text.substr(kPrefix.size());
  return std::all_of(rest.begin(), rest.end(),
                     [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

std::string loggable_target(std::string_view target) {
  const auto path = target.substr(0, target.find('?'));
  if (path.starts_with(kInvoicePrefix)) {
    // Only a lookup by invoice number, written plainly, is logged as it came;
    // any other path there (a patient ID, an escape that may spell one, more
    // segments) may hold what a person typed, and keeps only its route's shape.
    const auto segment = one_segment_after(path, kInvoicePrefix);
    if (!segment || !invoice_number_shaped(*segment)) return std::string(kInvoiceRoute);
  }
  return loggable_path(target);
}

}  // namespace collections
