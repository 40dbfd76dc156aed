// Builds the bench's database: the demo invoices plus N payments recorded
// today, written through the service's own store in one transaction without
// fsync (the bench times reads of this data, not its making).
//
//   collections-bench-fill DATABASE N

#include <cstdio>
#include <string>

#include "payments/seed.hpp"
#include "store/sqlite/sqlite_store.hpp"

int main(int argc, char** argv) {
  using namespace collections;
  if (argc != 3) {
    std::fprintf(stderr, "usage: collections-bench-fill DATABASE N\n");
    return 2;
  }
  const int count = std::stoi(argv[2]);
  SqliteStore store(argv[1], Durability::none);
  seed_demo(store);
  const auto invoices = demo_invoices();
  const char* channels[] = {"cash", "card", "momo"};
  const Millis start = now_millis();
  store.write([&](Writer& writer) {
    for (int i = 0; i < count; ++i) {
      const auto& invoice = invoices[static_cast<std::size_t>(i) % invoices.size()];
      writer.add_payment({invoice.id, channels[i % 3], 100 + (i * 37) % 900,
                          "BENCH-" + std::to_string(i), "Agent " + std::to_string(i % 10),
                          start + i});
    }
    return 0;
  });
  return 0;
}
