// The ceiling for recorded payments on this disk: one-row SQLite commits with
// the journal settings the service uses (WAL, synchronous=FULL), each its own
// BEGIN IMMEDIATE ... COMMIT, one after another.
//
//   collections-commit-bench DIRECTORY [benchmark flags]

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "store/sqlite/sqlite.hpp"

namespace {

std::string directory = ".";

void DurableSingleRowCommit(benchmark::State& state) {
  const auto path = std::filesystem::path(directory) / "durable-commit.db";
  std::filesystem::remove(path);
  {
    collections::Database db(path.string(), collections::Database::Mode::read_write_create);
    db.execute("PRAGMA journal_mode = WAL");
    db.execute("PRAGMA synchronous = FULL");
    db.execute("CREATE TABLE t (seq INTEGER PRIMARY KEY, amount INTEGER, note TEXT)");
    std::int64_t n = 0;
    for (auto _ : state) {
      collections::SqlTransaction tx(db, collections::SqlTransaction::Kind::immediate);
      db.cached("INSERT INTO t (amount, note) VALUES (:amount, :note)")
          .bind(":amount", ++n)
          .bind(":note", "a payment-sized row of text")
          .run();
      tx.commit();
    }
    state.SetItemsProcessed(state.iterations());
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}
BENCHMARK(DurableSingleRowCommit)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) directory = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
