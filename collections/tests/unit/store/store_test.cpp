// The database layer on its own: migrations, the demo seed and the guard
// that keeps an invoice from being paid beyond its total.

#include <gtest/gtest.h>

#include "payments/seed.hpp"
#include "store/sqlite/migrations.hpp"
#include "store/sqlite/sqlite_store.hpp"
#include "support/service_process.hpp"

namespace collections {
namespace {

// user_version counts the migrations applied. One migration sets it to 1, the full list then
// applies only the second, and a third call changes nothing. Reopened at version 2 and given only
// one migration, migrate throws, because the database is ahead of the list.
TEST(Migrations, ApplyOnceAndRefuseADatabaseFromANewerBuild) {
  testing::TempDir dir;
  const auto path = dir.file("m.db");
  const Migration two[] = {{"001_a.sql", "CREATE TABLE a (x);"},
                           {"002_b.sql", "CREATE TABLE b (y);"}};
  {
    // The scope closes this connection before the database is opened again.
    Database db(path, Database::Mode::read_write_create);
    migrate(db, std::span(two, 1));
    EXPECT_EQ(db.query_int("PRAGMA user_version"), 1);
    migrate(db, two);  // only 002 is new; 001 again would fail on the existing table
    EXPECT_EQ(db.query_int("PRAGMA user_version"), 2);
    migrate(db, two);
  }
  Database db(path, Database::Mode::read_write_create);
  EXPECT_THROW(migrate(db, std::span(two, 1)), std::runtime_error);
}

// The first statement succeeds before the second fails, yet neither table x nor a new user_version
// remains, so the whole script is rolled back.
TEST(Migrations, AFailingMigrationLeavesNoTrace) {
  testing::TempDir dir;
  Database db(dir.file("m.db"), Database::Mode::read_write_create);
  const Migration broken[] = {{"001_x.sql", "CREATE TABLE x (a); CREATE TABLE oops ("}};
  EXPECT_THROW(migrate(db, broken), SqliteError);
  EXPECT_EQ(db.query_int("PRAGMA user_version"), 0);
  EXPECT_EQ(db.query_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'x'"), 0);
}

// The invoice total is 1000 pesewas. A payment of 600 is accepted, while 401 more would bring it
// to 1001 and is refused by the database itself. The final 400 reaches exactly 1000 and marks the
// invoice Paid. The refused payment takes no transaction number, since the next one is TXN-00002.
TEST(Store, TheDatabaseRefusesAPaymentBeyondTheTotalEvenWithoutTheServiceRules) {
  testing::TempDir dir;
  SqliteStore store(dir.file("s.db"));
  store.write([](Writer& w) {
    w.add_invoice({"INV-1", "P-1", "Ama", "Lab", 1000, 0, ""});
    return 0;
  });
  const auto pay = [&](Pesewas amount) {
    return store.write([&](Writer& w) {
      return w.add_payment({"INV-1", "cash", amount, "", "Edem", 0}).id;
    });
  };
  EXPECT_EQ(pay(600), "TXN-00001");
  EXPECT_THROW(pay(401), SqliteError);
  EXPECT_EQ(store.invoice("INV-1")->paid, 600);
  EXPECT_EQ(store.transactions_between(0, 1).size(), 1u);  // the refused one left nothing
  EXPECT_EQ(pay(400), "TXN-00002");
  EXPECT_EQ(store.invoice("INV-1")->status, "Paid");
}

// The demo data is the same on every call, and its ids are 1-based, as index 846 carries 00847.
// Every total is at least 5000 pesewas. seed_demo returns how many invoices it wrote, and 0 on a
// second run over the seeded database.
TEST(Seed, FillsOnlyAnEmptyDatabaseWithTheSameInvoicesEveryTime) {
  const auto invoices = demo_invoices();
  ASSERT_GE(invoices.size(), 900u);
  EXPECT_EQ(demo_invoices().front().patient_name, invoices.front().patient_name);
  EXPECT_EQ(invoices[846].id, "INV-2024-00847");
  EXPECT_EQ(invoices[846].patient_id, "P-00847");
  for (const auto& invoice : invoices) EXPECT_GE(invoice.total, 5000) << invoice.id;

  testing::TempDir dir;
  SqliteStore store(dir.file("s.db"));
  EXPECT_EQ(seed_demo(store), static_cast<int>(invoices.size()));
  EXPECT_EQ(seed_demo(store), 0);
}

}  // namespace
}  // namespace collections
