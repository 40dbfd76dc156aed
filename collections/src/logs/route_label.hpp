#pragma once
// What a request's path may say outside the service: in the metrics, the
// route it took, never the path itself (one series per route, whatever
// clients send); in the logs, the path, but never a patient's ID.

#include <string>
#include <string_view>

namespace collections {

/// The route a target takes, as a template: "/api/invoices/{id}",
/// "/api/transactions/{reference}", "/api/transactions", "/api/summary",
/// "/healthz", "/readyz", or "other" for any path the service does not serve.
std::string_view route_template(std::string_view target);

/// True when a lookup text has the shape of an invoice number: "INV-" and
/// then digits and dashes (INV-2024-00847).
bool invoice_number_shaped(std::string_view text);

/// The path of a target as the logs write it: loggable_path, except that an
/// invoice lookup whose text is not shaped like an invoice number (a patient
/// ID, or anything else a person typed) is written as the route template.
std::string loggable_target(std::string_view target);

}  // namespace collections
