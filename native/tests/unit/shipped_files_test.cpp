// The file set the shipped program carries: the front end as the build left
// it in dist/, embedded into the library at build time.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "shell/asset_server.hpp"
#include "shell/embedded_assets.hpp"

namespace zuvo {
shell::EmbeddedAssetTable embedded_assets();  // generated from the front-end build
}

namespace {

// A key with the build's content hash replaced by "*", so a test names the file, not the build.
std::string without_hash(std::string_view key) {
  // The pattern needs a hyphen, exactly eight characters from letters, digits, underscores or
  // hyphens, and a final lowercase extension. For example, "/assets/index-AbCd1234.js" becomes
  // "/assets/index-*.js". A key without such a tail, like "/favicon.svg", passes through
  // unchanged.
  static const std::regex hashed(R"(-[A-Za-z0-9_-]{8}(\.[a-z0-9]+)$)");
  return std::regex_replace(std::string(key), hashed, "-*$1");
}

std::string served_text(const shell::EmbeddedAssetTable& table, std::string_view key) {
  const auto bytes = table.get(key);
  // A key absent from the table gives an empty string, so the page comparison fails instead of the
  // test throwing.
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(shipped_files, are_the_twelve_files_of_the_front_end_build) {
  const shell::EmbeddedAssetTable table = zuvo::embedded_assets();
  std::vector<std::string> keys;
  // Keys are de-hashed and sorted before comparing, so table order and build hashes don't matter,
  // but any extra or missing file fails the test.
  for (const shell::embedded_asset& file : table) keys.push_back(without_hash(file.key));
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "/assets/geist-cyrillic-ext-wght-normal-*.woff2",
                      "/assets/geist-cyrillic-wght-normal-*.woff2",
                      "/assets/geist-latin-ext-wght-normal-*.woff2",
                      "/assets/geist-latin-wght-normal-*.woff2",
                      "/assets/geist-vietnamese-wght-normal-*.woff2",
                      "/assets/index-*.css",
                      "/assets/index-*.js",
                      "/assets/transaction-list.worker-*.js",
                      "/favicon.svg",
                      "/index.html",
                      "/shell.svg",
                      "/vite.svg",
                  }));
  // Every listed entry must also be retrievable through get, which catches a key whose stored
  // bytes do not decode.
  for (const shell::embedded_asset& file : table)
    EXPECT_TRUE(table.get(file.key)) << file.key << " does not decode";
}

TEST(shipped_files, the_two_logos_are_small_svg_pictures_at_the_root) {
  const shell::EmbeddedAssetTable table = zuvo::embedded_assets();
  for (const char* key : {"/shell.svg", "/vite.svg"}) {
    const shell::response answer = shell::serve_asset(table, key);
    EXPECT_EQ(answer.status, 200) << key;
    EXPECT_EQ(answer.mime_type, "image/svg+xml") << key;
    const std::string text(answer.body.begin(), answer.body.end());
    // rfind at position 0 matches only at the start, so this asserts the body begins with "<svg ".
    // The next two checks bound its size between 500 bytes and 3 KiB.
    EXPECT_EQ(text.rfind("<svg ", 0), 0U) << key;
    EXPECT_GT(text.size(), 500U) << key;
    EXPECT_LT(text.size(), 3U * 1024) << key;
  }
}

// The built page's head, element by element: tag, then rel, type and the address.
std::vector<std::string> head_elements(const std::string& page) {
  // Only the six named attributes are kept, in source order, so a viewport meta appears without
  // its content and the title without its text.
  static const std::regex element(R"(<(meta|link|title|script)\b([^>]*)>)");
  static const std::regex attribute(R"re(\b(charset|name|rel|type|href|src)="([^"]*)")re");
  // If "</head>" is absent, find returns npos and substr keeps the whole page.
  const std::string head = page.substr(0, page.find("</head>"));
  std::vector<std::string> found;
  for (std::sregex_iterator it(head.begin(), head.end(), element), end; it != end; ++it) {
    std::string text = (*it)[1];
    const std::string attributes = (*it)[2];
    // The default-constructed end iterator from the outer loop serves as the end here too, since a
    // default sregex_iterator ends any range.
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a)
      text += " " + std::string((*a)[1]) + "=" + without_hash(std::string((*a)[2]));
    found.push_back(text);
  }
  return found;
}

TEST(shipped_files, the_page_names_the_build_tool_logo_first_and_the_page_icon_last) {
  const std::string page = served_text(zuvo::embedded_assets(), "/index.html");
  // The vector comparison is ordered: the vite.svg icon link must come before the title, and the
  // favicon.svg link must come after it.
  EXPECT_EQ(head_elements(page), (std::vector<std::string>{
                                     "meta charset=UTF-8",
                                     "link rel=icon type=image/svg+xml href=/vite.svg",
                                     "meta name=viewport",
                                     "title",
                                     "link rel=icon type=image/svg+xml href=/favicon.svg",
                                     "script type=module src=/assets/index-*.js",
                                     "link rel=stylesheet href=/assets/index-*.css",
                                 }));
}

}  // namespace
