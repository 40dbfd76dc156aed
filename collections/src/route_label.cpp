#include "route_label.hpp"

#include <algorithm>

#include "log_text.hpp"
#include "router.hpp"

namespace collections {
namespace {

constexpr std::string_view kInvoiceRoute = "/api/invoices/{id}";
// Longer than any invoice number; a longer text is not one.
constexpr std::size_t kMaxInvoiceNumberBytes = 32;

}  // namespace

std::string_view route_template(std::string_view target) {
  const auto path = target.substr(0, target.find('?'));
  if (path == "/healthz" || path == "/readyz") return path == "/healthz" ? "/healthz" : "/readyz";
  const auto matched = match_target(target);
  if (!matched.match) return "other";
  switch (matched.match->route) {
    case Route::invoice:
      return kInvoiceRoute;
    case Route::transaction:
      return "/api/transactions/{reference}";
    case Route::transactions:
      return "/api/transactions";
    case Route::summary:
      return "/api/summary";
  }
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
  if (path.starts_with("/api/invoices/")) {
    // Only a lookup by invoice number is written out; any other path there
    // (a patient ID, a broken escape, more segments) may hold what a person
    // typed, and keeps only its route's shape.
    const auto matched = match_target(path);
    const bool invoice_number = matched.match && matched.match->route == Route::invoice &&
                                invoice_number_shaped(matched.match->argument);
    if (!invoice_number) return std::string(kInvoiceRoute);
  }
  return loggable_path(target);
}

}  // namespace collections
