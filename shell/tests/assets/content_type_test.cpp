/*
 * Tests how content_type picks a MIME type from a path and body, and that sniff_content_type
 * reports nothing for plain text or an empty body. The cases fix the order of checks: a lowercase
 * .svg suffix wins outright, then a recognised body signature, then a case-sensitive extension
 * table. Anything else falls back to text/html.
 */
#include "shell/content_type.hpp"

#include <gtest/gtest.h>

#include "support/asset_fixture.hpp"

namespace {

// expected is the MIME type content_type must return for that path and body.
struct type_case {
  std::string path;
  std::string body;
  std::string expected;
};

TEST(ContentType, picksSvgSuffixThenSignatureThenExtension) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string ico("\0\0\1\0\1\0", 6);
  const std::string woff2("wOF2\0\1\0\0", 8);
  const std::vector<type_case> cases = {
      // The extension table, compared byte for byte.
      {"assets/app.js", "export {}", "text/javascript"},
      {"worker.mjs", "export {}", "text/javascript"},
      {"a.css", "body{}", "text/css"},
      {"a.less", "@x: 1;", "text/css"},
      {"a.sass", "$x: 1", "text/css"},
      {"a.styl", "x = 1", "text/css"},
      {"page.html", "plain words", "text/html"},
      {"data.json", "{}", "application/json"},
      {"data.jsonld", "{}", "application/ld+json"},
      {"rows.csv", "a,b", "text/csv"},
      {"favicon.ico", "not an icon", "image/vnd.microsoft.icon"},
      {"clip.mp4", "not a video", "video/mp4"},
      {"doc.rtf", "{\\rtf1}", "application/rtf"},
      {"notes.txt", "hello", "text/plain"},
      {"blob.bin", "xyz", "application/octet-stream"},
      {"image.png", "not a png", "text/html"},
      {"APP.JS", "export {}", "text/html"},
      {"app.Js", "export {}", "text/html"},
      {"README", "hello", "text/html"},
      {"dir.v2/file", "hello", "text/html"},
      {"", "", "text/html"},
      // ".svg" wins before anything is sniffed.
      {"logo.svg", "<svg/>", "image/svg+xml"},
      {"logo.svg", "<html><body>", "image/svg+xml"},
      {"logo.SVG", "<?xml version=\"1.0\"?><svg/>", "text/html"},
      // A recognised signature wins over the extension.
      {"font.woff2", woff2, "application/font-woff"},
      {"font.bin", woff2, "application/font-woff"},
      {"index.html", "<!doctype html><html>", "text/html"},
      {"notes.txt", "\n  <!DOCTYPE HTML>", "text/html"},
      {"page.js", "<html>", "text/html"},
      {"page.js", "<!-- comment -->", "text/html"},
      {"page.js", "<bold>", "text/javascript"},
      {"page.js", "<html", "text/javascript"},
      {"image.png", png, "image/png"},
      {"favicon.ico", ico, "image/vnd.microsoft.icon"},
      {"data.json", std::string("\x1f\x8b\x08\0", 4), "application/gzip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::content_type(c.path, shell_test::to_bytes(c.body)), c.expected)
        << "path " << c.path << " body " << c.body.substr(0, 12);
  }
}

TEST(ContentType, plainTextIsNotASignature) {
  EXPECT_FALSE(shell::sniff_content_type(shell_test::to_bytes("just words")));
  EXPECT_FALSE(shell::sniff_content_type({}));
  // A body beginning with these two letters is not taken as a signature.
  EXPECT_FALSE(shell::sniff_content_type(shell_test::to_bytes("BM looks like a bitmap")));
}

}  // namespace
