#pragma once
// The demo data set: invoices INV-2024-00001 upward for a made-up Ghanaian
// hospital, so a fresh desk has something to find and pay.

#include <vector>

#include "records/records.hpp"
#include "store/store.hpp"

namespace collections {

inline constexpr int kDemoInvoiceCount = 1000;

/// The demo invoices, the same on every call: all unpaid, each of at least
/// GHS 50.00. Invoice n belongs to patient P-n, except the last few, which
/// are second visits of the first patients (so a patient lookup has a choice).
std::vector<Invoice> demo_invoices();

/// Fills an empty database with the demo invoices; leaves a database that
/// already holds invoices untouched. Returns how many invoices it added.
int seed_demo(Store& store);

}  // namespace collections
