/*
 * Builds the same demo invoices on every run from a fixed-seed pseudo-random sequence and writes
 * them into a store that has none yet. Each invoice draws, in order, a name (first visits only), a
 * service line and a total. Changing that order or adding a draw changes every invoice after it.
 * The last kReturningPatients invoices reuse patients from 1 onward, with the same patient number
 * and name.
 */
#include "payments/seed.hpp"

#include <array>
#include <cstdio>

namespace collections {
namespace {

constexpr std::array kGivenNames = {
    "Kwame",   "Ama",    "Kofi",   "Akosua", "Yaw",     "Abena",   "Kwabena", "Adwoa",
    "Kwaku",   "Akua",   "Kojo",   "Efua",   "Kwesi",   "Esi",     "Fiifi",   "Afua",
    "Selorm",  "Elikem", "Mawuli", "Dzifa",  "Enyonam", "Nii",     "Naa",     "Dede",
    "Ibrahim", "Fatima", "Abdul",  "Zainab", "Issah",   "Mariama", "Yaa",     "Kwadwo"};

constexpr std::array kFamilyNames = {
    "Mensah",  "Owusu",   "Boateng", "Asante",     "Osei",   "Agyeman",  "Appiah",
    "Darko",   "Addo",    "Quaye",   "Tetteh",     "Kpodo",  "Agbeko",   "Amedzro",
    "Lamptey", "Ofori",   "Sarpong", "Acheampong", "Yeboah", "Frimpong", "Adjei",
    "Antwi",   "Iddrisu", "Mahama",  "Fuseini",    "Ansah",  "Nyarko",   "Gyamfi"};

struct ServiceLine {
  const char* name;
  Pesewas low;   // the cheapest such bill
  Pesewas high;  // the dearest
};

constexpr std::array kServices = {
    ServiceLine{"General Consultation", 5'000, 15'000},
    ServiceLine{"Specialist Consultation", 15'000, 40'000},
    ServiceLine{"Laboratory — Full Blood Count", 6'000, 12'000},
    ServiceLine{"Laboratory — Malaria Test", 5'000, 8'000},
    ServiceLine{"Radiology — Chest X-Ray", 18'000, 35'000},
    ServiceLine{"Ultrasound Scan", 20'000, 45'000},
    ServiceLine{"Antenatal Care Visit", 8'000, 20'000},
    ServiceLine{"Dental Extraction", 25'000, 60'000},
    ServiceLine{"Eye Clinic Review", 7'000, 18'000},
    ServiceLine{"Physiotherapy Session", 12'000, 30'000},
    ServiceLine{"Pharmacy — Prescription", 5'000, 50'000},
    ServiceLine{"Minor Surgery", 80'000, 250'000},
    ServiceLine{"Inpatient Ward — 3 Nights", 150'000, 450'000},
    ServiceLine{"Emergency Care", 30'000, 120'000},
};

// The first patients who come back for a second visit at the end of the list.
constexpr int kReturningPatients = 40;

// A fixed pseudo-random stream (64-bit LCG), so the demo never changes.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Returns the high 31 bits of the state, since the low bits of such a generator are weaker.
    // below(n) takes a remainder, so n must be above zero.
    return state_ >> 33;
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

std::string numbered(const char* format, int n) {
  char text[32];
  // Writes at most 31 characters and a terminator: with n = 7, "P-%05d" gives "P-00007".
  std::snprintf(text, sizeof text, format, n);
  return text;
}

}  // namespace

std::vector<Invoice> demo_invoices() {
  Sequence random(2024);
  const int first_visits = kDemoInvoiceCount - kReturningPatients;
  std::vector<std::string> names;
  std::vector<Invoice> invoices;
  for (int n = 1; n <= kDemoInvoiceCount; ++n) {
    // Past first_visits the patient number restarts at 1, so invoice first_visits + 1 belongs to
    // patient 1, named by names[0].
    const int patient = n <= first_visits ? n : n - first_visits;
    if (n <= first_visits) {
      names.push_back(std::string(kGivenNames[random.below(kGivenNames.size())]) + " " +
                      kFamilyNames[random.below(kFamilyNames.size())]);
    }
    const auto& service = kServices[random.below(kServices.size())];
    // Most bills are in whole cedis; some carry pesewas, as real ones do.
    Pesewas total =
        service.low + static_cast<Pesewas>(random.below(
                          static_cast<std::uint64_t>(service.high - service.low) / 100 + 1)) *
                          100;
    // One bill in four adds 0 to 95 pesewas in steps of 5, which can put it slightly above high.
    if (random.below(4) == 0) total += static_cast<Pesewas>(random.below(20)) * 5;
    invoices.push_back({numbered("INV-2024-%05d", n), numbered("P-%05d", patient),
                        names[static_cast<std::size_t>(patient - 1)], service.name, total, 0,
                        "Unpaid"});
  }
  return invoices;
}

int seed_demo(Store& store) {
  return store.write([](Writer& writer) {
    // Any existing invoice means the store is already seeded, so nothing is added and 0 is
    // returned; otherwise the number written is returned.
    if (writer.invoice_count() > 0) return 0;
    const auto invoices = demo_invoices();
    for (const auto& invoice : invoices) writer.add_invoice(invoice);
    return static_cast<int>(invoices.size());
  });
}

}  // namespace collections
