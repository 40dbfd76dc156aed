// What a path may say in the metrics (its route, never itself) and in the
// logs (itself, but never a patient ID).

#include "logs/route_label.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "logs/access_log.hpp"

namespace collections {
namespace {

// Only exact known routes get a label, with ids replaced by placeholders and queries dropped.
// Anything else, such as an extra segment, a trailing slash, the root, "*" or control characters,
// becomes "other", so the label set stays bounded and no path text reaches the metrics.
TEST(RouteTemplate, NamesTheRouteAndNeverThePath) {
  const struct {
    const char* target;
    const char* route;
  } cases[] = {
      {"/api/invoices/INV-2024-00847", "/api/invoices/{id}"},
      {"/api/invoices/P-00847?x=1", "/api/invoices/{id}"},
      {"/api/transactions/TXN-00001", "/api/transactions/{reference}"},
      {"/api/transactions", "/api/transactions"},
      {"/api/transactions?day=today", "/api/transactions"},
      {"/api/summary", "/api/summary"},
      {"/healthz", "/healthz"},
      {"/readyz?full", "/readyz"},
      {"/api/invoices/P-1/more", "other"},
      {"/api/summary/", "other"},
      {"/", "other"},
      {"*", "other"},
      {"/made-up/\n\"}", "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(route_template(c.target), c.route) << c.target;
}

// The invoice id is kept only when it is a plain invoice number shaped like the first case, and
// the query is always dropped. Patient IDs in any case, percent-encoded spellings, "INV-" alone,
// trailing text, an overlong number, extra segments and an empty id are all masked as {id}, while
// transaction references and other paths pass through.
TEST(LoggableTarget, MasksEveryInvoiceLookupButOneByInvoiceNumber) {
  const struct {
    const char* target;
    const char* logged;
  } cases[] = {
      {"/api/invoices/INV-2024-00847", "/api/invoices/INV-2024-00847"},
      {"/api/invoices/INV-2024-00847?patient=P-1", "/api/invoices/INV-2024-00847"},
      {"/api/invoices/P-00847", "/api/invoices/{id}"},
      {"/api/invoices/p-00847", "/api/invoices/{id}"},
      {"/api/invoices/P%2D00847", "/api/invoices/{id}"},
      {"/api/invoices/%49NV-2024-00847", "/api/invoices/{id}"},  // could spell anything
      {"/api/invoices/INV-", "/api/invoices/{id}"},
      {"/api/invoices/INV-2024-00847x", "/api/invoices/{id}"},
      {"/api/invoices/INV-2024-000000000000000000000000001", "/api/invoices/{id}"},
      {"/api/invoices/P-00847/receipt", "/api/invoices/{id}"},
      {"/api/invoices/", "/api/invoices/{id}"},
      {"/api/transactions/TXN-00001", "/api/transactions/TXN-00001"},
      {"/api/summary", "/api/summary"},
  };
  for (const auto& c : cases) EXPECT_EQ(loggable_target(c.target), c.logged) << c.target;
}

TEST(AccessLine, JsonIsOneObjectOnOneLineWhateverThePathHolds) {
  // The path holds a quote, a brace and a newline, so the JSON writer must escape them: the line
  // has one newline, at its end, and parses as one object.
  const auto line = access_line(LogFormat::json, 0, "GET", "/api/transactions/\"}\n{\"x", 404,
                                std::chrono::microseconds(1500), "id-1");
  ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
  const auto parsed = nlohmann::json::parse(line);
  // The JSON line carries the route template, not the raw path.
  EXPECT_EQ(parsed["route"], "/api/transactions/{reference}");
  EXPECT_EQ(parsed["status"], 404);
  // 1500 microseconds is written as 0.0015 seconds in JSON and as "1.500ms" in the plain format
  // below, and time 0 becomes the epoch.
  EXPECT_EQ(parsed["duration"], 0.0015);
  EXPECT_EQ(parsed["request_id"], "id-1");
  EXPECT_EQ(parsed["time"], "1970-01-01T00:00:00.000Z");
  // The plain line masks the patient-ID path to {id}, in the same way loggable_target does.
  EXPECT_EQ(access_line(LogFormat::plain, 0, "GET", "/api/invoices/P-1", 200,
                        std::chrono::microseconds(1500), "id-2"),
            "1970-01-01T00:00:00.000Z GET /api/invoices/{id} 200 1.500ms id-2\n");
}

}  // namespace
}  // namespace collections
