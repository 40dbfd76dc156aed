/*
 * Tests the asset table built from a directory of placeholder files, and the embedder that
 * produces its stored bytes and CSP hashes. The generated table is checked against
 * embed_assets::collect over the same directory for key order, byte-exact content and the page
 * module's script hash. Hand-built tables, made through asset_fixture or the constructor, check
 * exact-key lookup, failure on corrupt or empty stored streams, and how global and per-page hashes
 * are joined. The embedder tests round-trip embed_assets::compress through
 * shell::brotli_decompress and check which script page_script_hash picks from a page.
 */
#include "shell/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <random>

#include "embed.hpp"
#include "shell/brotli.hpp"
#include "support/asset_fixture.hpp"

namespace shell_test {
// Declared here without a header; the tests compare what it returns with the files that collect
// reads from PLACEHOLDER_DIR.
shell::EmbeddedAssetTable placeholder_assets();
}

namespace {

// The fixed seed gives the same bytes, and so the same stored sizes, on every run. Each generator
// output is cut to its low byte, which leaves data that is close to incompressible.
std::vector<std::uint8_t> random_bytes(std::size_t size) {
  std::mt19937 generator(42);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
  return bytes;
}

TEST(EmbeddedAssetTable, generatedTableServesEveryFileByteForByteInKeyOrder) {
  const auto files = embed_assets::collect(PLACEHOLDER_DIR);
  const auto table = shell_test::placeholder_assets();
  // The sizes must match before the loop, because it indexes files[i] while walking the table.
  // That also means the table must iterate in the order collect returns.
  ASSERT_EQ(table.size(), files.size());
  // Keeps an empty or nearly empty directory from passing these checks trivially.
  ASSERT_GE(files.size(), 3U);
  std::size_t i = 0;
  for (const auto& entry : table) {
    EXPECT_EQ(entry.key, files[i].key);
    // get returns an optional, so a missing key fails here as well as a content mismatch.
    EXPECT_EQ(table.get(entry.key), files[i].bytes) << entry.key;
    ++i;
  }
  EXPECT_NE(table.find("/index.html"), nullptr);
  EXPECT_NE(table.find("/assets/placeholder.js"), nullptr);
}

TEST(EmbeddedAssetTable, carriesOneGlobalScriptHashOfThePagesModule) {
  const auto files = embed_assets::collect(PLACEHOLDER_DIR);
  const auto table = shell_test::placeholder_assets();
  // The placeholder table holds one global hash and no page hashes, so any path gets it, even
  // /other.html, which is not in the table.
  const auto hashes = table.script_hashes("/index.html");
  ASSERT_EQ(hashes.size(), 1U);
  EXPECT_EQ(hashes[0].kind, shell::csp_hash_kind::script);
  // 53 is 8 characters for the opening quote and "sha256-", plus 44 base64 characters for a
  // 32-byte digest, plus the closing quote.
  EXPECT_EQ(hashes[0].text.size(), 53U);
  EXPECT_TRUE(hashes[0].text.starts_with("'sha256-") && hashes[0].text.ends_with("='"));
  std::vector<std::uint8_t> script;
  for (const auto& f : files)
    if (f.key == "/assets/placeholder.js") script = f.bytes;
  // If the script key were absent, script would stay empty and the expected value would be the
  // hash of empty text.
  EXPECT_EQ(hashes[0].text, embed_assets::csp_sha256(script));
  EXPECT_EQ(table.script_hashes("/other.html").size(), 1U);
}

TEST(EmbeddedAssetTable, keysAreExactAndMissOrCorruptGivesNothing) {
  // The second list gives stored bytes as they are. "/broken" is not a valid stream and "/empty"
  // has no bytes at all, and both must behave like misses.
  shell_test::asset_fixture fixture({{"/a.txt", "alpha"}},
                                    {{"/broken", {0x1b, 0xff, 0xff}}, {"/empty", {}}});
  const auto& table = fixture.table();
  EXPECT_EQ(table.get("/a.txt"), shell_test::to_bytes("alpha"));
  // Keys are not normalised: a change of case, a missing or extra slash, a prefix or the empty key
  // all miss.
  for (const char* key : {"/A.TXT", "a.txt", "/a.txt/", "/a.tx", "", "/broken", "/empty"})
    EXPECT_FALSE(table.get(key).has_value()) << key;
}

TEST(EmbeddedAssetTable, scriptHashesJoinGlobalAndPageHashes) {
  const shell::csp_hash global[] = {{shell::csp_hash_kind::script, "'sha256-g'"}};
  const shell::csp_hash page[] = {{shell::csp_hash_kind::style, "'sha256-p'"}};
  const shell::page_csp_hashes pages[] = {{"/index.html", page}};
  // The table has no files, one global hash and one page entry. script_hashes lists the global
  // hashes first, then the page's own, and each keeps its kind, so a style hash comes through
  // unchanged.
  const shell::EmbeddedAssetTable table({}, global, pages);
  const auto hashes = table.script_hashes("/index.html");
  ASSERT_EQ(hashes.size(), 2U);
  EXPECT_EQ(hashes[0].text, "'sha256-g'");
  EXPECT_EQ(hashes[1].text, "'sha256-p'");
  EXPECT_EQ(hashes[1].kind, shell::csp_hash_kind::style);
}

TEST(Embedder, storesIncompressibleFilesInUncompressedMetaBlocksFourBytesLonger) {
  for (std::size_t size : {8004U, 29400U, 16512U}) {
    const auto bytes = random_bytes(size);
    const auto stored = embed_assets::compress(bytes);
    // Random data does not shrink, so compress stores it uncompressed; at each of these sizes the
    // framing costs exactly 4 bytes.
    EXPECT_EQ(stored.size(), size + 4);
    EXPECT_EQ(shell::brotli_decompress(stored), bytes);
  }
}

TEST(Embedder, roundTripsTextAndEmptyFiles) {
  std::string text;
  // 2000 near-identical CSS lines are highly redundant, so the stored form must come out below a
  // quarter of the input size.
  for (int i = 0; i < 2000; ++i) text += "body { margin: " + std::to_string(i) + "px; }\n";
  const auto bytes = shell_test::to_bytes(text);
  const auto stored = embed_assets::compress(bytes);
  EXPECT_LT(stored.size(), bytes.size() / 4);
  EXPECT_EQ(shell::brotli_decompress(stored), bytes);
  EXPECT_EQ(shell::brotli_decompress(stored, bytes.size()), bytes);  // exact size hint
  // The second argument is only a size hint: a hint that is too small must still yield the whole
  // output.
  EXPECT_EQ(shell::brotli_decompress(stored, 1), bytes);             // hint too small
  EXPECT_EQ(shell::brotli_decompress(embed_assets::compress({})), std::vector<std::uint8_t>{});
}

TEST(Embedder, refusesTruncatedOrTrailingStreams) {
  // Dropping the last byte, or appending a zero byte, must make decompression fail. So a stream is
  // accepted only when it ends exactly where its data ends, and empty input fails too.
  auto stored = embed_assets::compress(shell_test::to_bytes(std::string(5000, 'x') + "tail"));
  auto truncated = stored;
  truncated.pop_back();
  EXPECT_FALSE(shell::brotli_decompress(truncated));
  auto trailing = stored;
  trailing.push_back(0);
  EXPECT_FALSE(shell::brotli_decompress(trailing));
  EXPECT_FALSE(shell::brotli_decompress({}));
}

TEST(Embedder, hashesThePagesFirstScript) {
  // Each page pairs a module at /assets/app.js with the given HTML at /index.html, so a src can
  // resolve to a file in the set.
  const auto page = [](std::string html) {
    return std::vector<embed_assets::source_file>{
        {"/assets/app.js", shell_test::to_bytes("module();")},
        {"/index.html", shell_test::to_bytes(std::move(html))}};
  };
  const auto module_hash = embed_assets::csp_sha256(shell_test::to_bytes("module();"));
  const auto inline_hash = embed_assets::csp_sha256(shell_test::to_bytes("boot()"));
  EXPECT_EQ(embed_assets::page_script_hash(
                page(R"(<script type="module" crossorigin src="/assets/app.js"></script>)")),
            module_hash);
  // Upper-case tags and attributes, unquoted values and a "./" relative path still resolve to the
  // same module.
  EXPECT_EQ(
      embed_assets::page_script_hash(page(R"(<SCRIPT TYPE=module SRC=./assets/app.js></SCRIPT>)")),
      module_hash);
  // The first script element wins, even when it is inline and a later one has a src.
  EXPECT_EQ(
      embed_assets::page_script_hash(page("<script>boot()</script><script src=/assets/app.js>")),
      inline_hash);
  // data-src is not src, so the element's inline body is what gets hashed.
  EXPECT_EQ(embed_assets::page_script_hash(page(R"(<script data-src="x">boot()</script>)")),
            inline_hash);
  EXPECT_FALSE(embed_assets::page_script_hash(page("<p>no script</p>")));
  // An external URL matches no file in the set, so no hash results, just as when there is no
  // script or no file at all.
  EXPECT_FALSE(embed_assets::page_script_hash(page(R"(<script src="https://cdn.example/x.js">)")));
  EXPECT_FALSE(embed_assets::page_script_hash({}));
  // The SHA-256 of the empty text, a well-known value.
  EXPECT_EQ(embed_assets::csp_sha256({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

}  // namespace
