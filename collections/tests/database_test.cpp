// The database file as the process meets it: the names and files it refuses
// at start-up and why, the lock that keeps a second process off the file, and
// the log line that an answer of status 500 leaves behind.

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "store/sqlite/sqlite.hpp"
#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so a later read can be compared with this one byte for byte.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes the bytes as given, replacing any earlier content. The temporary stream flushes and
// closes at the end of the statement.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// From the file header rather than through SQLite, which would open the -wal
// and -shm files of a WAL database to answer.
std::string journal_mode_of(const std::string& bytes) {
  // An SQLite file header is 100 bytes, so anything shorter counts as "none". The byte at offset
  // 18 is the write version, which SQLite sets to 2 for WAL and 1 for the rollback journal.
  if (bytes.size() < 100) return "none";
  return bytes[18] == 2 ? "wal" : "rollback";
}

// A run that left the database alone leaves none of these three journal files next to it.
bool has_side_files(const std::string& path) {
  return fs::exists(path + "-wal") || fs::exists(path + "-shm") || fs::exists(path + "-journal");
}

// Each name must make the process exit with status 2 and a message containing the keyword. A
// relative "file:c.db" is still refused as a URI.
TEST(DatabaseFile, NamesThatAreNoPersistentFileAreRefusedBeforeAnythingIsCreated) {
  TempDir dir;
  const std::string uri = "file:" + dir.file("c.db");
  const struct {
    std::string database;
    const char* says;
  } cases[] = {
      {"", "empty"},        {":memory:", "memory"},
      {uri, "URI"},         {uri + "?mode=memory&cache=shared", "URI"},
      {"file:c.db", "URI"},
  };
  for (const auto& c : cases) {
    const auto result = run_to_exit({"--listen", "127.0.0.1:0", "--database", c.database});
    EXPECT_EQ(result.status, 2) << '"' << c.database << "\": " << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
  // None of the refused runs created anything in the temporary directory.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // These would be created in the working directory if either name had been taken as a plain
  // relative path.
  EXPECT_FALSE(fs::exists(":memory:"));
  EXPECT_FALSE(fs::exists("file:c.db"));
}

// Each case builds a foreign database with the same Database class, then records its bytes and
// journal mode. The service must exit with status 1, naming the path and "another program", and
// leave the bytes, side files and journal mode as they were. The WAL case checks this on a file
// that is normally opened with side files.
TEST(DatabaseFile, AnotherProgramsDatabaseIsRefusedWithoutChangingAByte) {
  TempDir dir;
  const struct {
    const char* name;
    const char* setup;
  } cases[] = {
      {"rollback.db", "CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('Ama');"},
      {"wal.db",
       "PRAGMA journal_mode = WAL; CREATE TABLE people (name TEXT); "
       "INSERT INTO people VALUES ('Ama');"},
      // A table of the same name, with no schema version: still not ours.
      {"invoices.db", "CREATE TABLE invoices (id TEXT); INSERT INTO invoices VALUES ('X-1');"},
      // Our schema version, but not our tables.
      {"versioned.db", "CREATE TABLE people (name TEXT); PRAGMA user_version = 1;"},
  };
  for (const auto& c : cases) {
    const auto path = dir.file(c.name);
    {
      Database db(path, Database::Mode::read_write_create);
      db.execute(c.setup);
    }
    // Each fixture's Database is destroyed at the end of its scope, so no journal file should
    // remain from the setup itself.
    ASSERT_FALSE(has_side_files(path)) << c.name;  // the fixture closed cleanly
    const auto bytes = bytes_of(path);
    const auto mode = journal_mode_of(bytes);
    // Checks the fixture: wal.db must really be in WAL mode and the others in rollback mode, or
    // the later mode comparison would prove nothing.
    ASSERT_EQ(mode, std::string(c.name) == "wal.db" ? "wal" : "rollback");

    const auto result = run_to_exit({"--listen", "127.0.0.1:0", "--database", path});
    EXPECT_EQ(result.status, 1) << c.name << ": " << result.output;
    EXPECT_NE(result.output.find(path), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("another program"), std::string::npos) << result.output;
    EXPECT_TRUE(bytes_of(path) == bytes) << c.name << ": the file changed";
    EXPECT_FALSE(has_side_files(path)) << c.name;
    EXPECT_EQ(journal_mode_of(bytes_of(path)), mode) << c.name;
  }
}

// Each cause must make the process exit with status 1, with a message naming the given path (or,
// for a missing or non-directory parent, that parent) and a specific cause. The generic SQLite
// text must never appear. newer.db has both table names but schema version 99. notes.txt is used
// both as a file that is not a database and as a parent that is not a directory.
TEST(DatabaseFile, StartUpRefusalsNameThePathAndTheCause) {
  TempDir dir;
  write_file(dir.file("notes.txt"), "Ama Owusu owes GHS 120, paid next week\n");
  {
    Database newer(dir.file("newer.db"), Database::Mode::read_write_create);
    newer.execute(
        "CREATE TABLE invoices (id TEXT); CREATE TABLE transactions (id TEXT); "
        "PRAGMA user_version = 99;");
  }
  // Two missing levels, so the check at the end shows that the service created no directory on its
  // way to refusing.
  const auto missing_dir = dir.path() / "no" / "such";
  const struct {
    std::string database;
    std::string named;  // the path that the message names
    const char* cause;
  } cases[] = {
      {(missing_dir / "c.db").string(), missing_dir.string(), "does not exist"},
      {dir.path().string(), dir.path().string(), "is a directory"},
      {dir.file("notes.txt") + "/c.db", dir.file("notes.txt"), "is not a directory"},
      {dir.file("notes.txt"), dir.file("notes.txt"), "not an SQLite database"},
      {dir.file("newer.db"), dir.file("newer.db"), "schema version 99"},
      {"/dev/null", "/dev/null", "not a regular file"},
  };
  for (const auto& c : cases) {
    const auto result = run_to_exit({"--listen", "127.0.0.1:0", "--database", c.database});
    EXPECT_EQ(result.status, 1) << c.database << ": " << result.output;
    EXPECT_NE(result.output.find(c.named), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.cause), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("unable to open database file"), std::string::npos)
        << result.output;
  }
  // The refusals created no directory and no journal file beside either existing file.
  EXPECT_FALSE(fs::exists(missing_dir));
  EXPECT_FALSE(has_side_files(dir.file("notes.txt")));
  EXPECT_FALSE(has_side_files(dir.file("newer.db")));
}

// The lock follows the file, not the name: a symlink to the database is refused too, and its
// message names the alias. A refused process must exit before it prints "listening".
TEST(DatabaseFile, ASecondProcessOnTheSameDatabaseIsRefusedWhileTheFirstRuns) {
  TempDir dir;
  const auto database = dir.file("c.db");
  ServiceProcess first({"--database", database, "--seed", "demo"});

  const auto alias = dir.file("alias.db");
  fs::create_symlink(database, alias);
  for (const auto& name : {database, alias}) {
    const auto second = run_to_exit({"--listen", "127.0.0.1:0", "--database", name});
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find(name), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("in use"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("listening"), std::string::npos) << second.output;
  }

  // The refused process changed nothing the first one relies on.
  HttpClient http(first.host(), first.port());
  CollectionsClient api(http);
  // A single payment leading to a list of exactly one shows that the refused runs added nothing
  // the first process can see.
  ASSERT_EQ(api.record_payment({demo_invoice(3), "cash", 5}).status, 201);
  EXPECT_EQ(api.list_transactions().value->size(), 1u);

  // The lock goes with the process, however it ends.
  ASSERT_EQ(first.stop(SIGKILL), 128 + SIGKILL);
  ServiceProcess after_crash({"--database", database});
  HttpClient again(after_crash.host(), after_crash.port());
  EXPECT_EQ(CollectionsClient(again).list_transactions().value->size(), 1u);
}

// Drops the transactions table under a running service. Transaction reads and writes then fail
// with 500 while the service keeps answering. Each failure's log line must carry the SQLite cause
// but none of the request's reference, payer name or the invoice's patient name.
TEST(DatabaseFile, AnAnswerOfStatus500LogsItsCauseAndNoBody) {
  TempDir dir;
  const auto database = dir.file("c.db");
  ServiceProcess service({"--database", database, "--seed", "demo"});
  HttpClient http(service.host(), service.port());
  CollectionsClient api(http);
  const auto invoice = api.get_invoice(demo_invoice(7));
  ASSERT_EQ(invoice.status, 200);
  {
    // Pulled from under the running service, as a careless operator might.
    Database db(database, Database::Mode::read_write_create);
    db.execute("DROP TABLE transactions");
  }

  const auto receipt = api.get_receipt("TXN-00001");
  EXPECT_EQ(receipt.status, 500);
  // The reference and payer name here are the values that must stay out of the log.
  const auto paid =
      api.record_payment({demo_invoice(7), "momo", 12, "MM-SECRET-REF", "Kofi Mensah"});
  EXPECT_EQ(paid.status, 500);
  EXPECT_EQ(api.get_invoice(demo_invoice(7)).status, 200);  // the rest still answers

  const auto output = service.output();
  // Returns the whole log line that contains the text, or an empty string if none does. If no
  // newline comes before the match, rfind gives npos and npos + 1 wraps to 0, so the line starts
  // at the beginning of the output.
  const auto line_with = [&](const std::string& text) {
    const auto at = output.find(text);
    if (at == std::string::npos) return std::string();
    const auto start = output.rfind('\n', at) + 1;
    return output.substr(start, output.find('\n', at) - start);
  };
  const auto lookup = line_with("GET /api/transactions/TXN-00001 500 failed: ");
  EXPECT_NE(lookup.find("no such table: transactions"), std::string::npos) << output;
  const auto payment = line_with("POST /api/transactions 500 failed: ");
  EXPECT_NE(payment.find("no such table: transactions"), std::string::npos) << output;
  // The patient name comes from the 200 answer read before the table was dropped.
  for (const auto& secret :
       {std::string("MM-SECRET-REF"), std::string("Kofi Mensah"), invoice.value->patientName}) {
    EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in " << output;
  }
}

}  // namespace
}  // namespace collections::testing
