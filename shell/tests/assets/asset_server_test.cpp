/*
 * Tests serve_asset and its helpers against a small in-memory asset table. Parameterised cases
 * check that ordinary and hostile request paths each land on a real entry or on the index page,
 * with the matching body and type. Further tests pin down the order of fallback candidates, their
 * debug lines, the 500 answer when no index page exists, log escaping and response headers. They
 * also check that only the shell's own host is answered, plus the path normalisation,
 * percent-decoding, URI-path and origin helpers underneath.
 */
#include "shell/asset_server.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "support/asset_fixture.hpp"

namespace {

using shell_test::asset_fixture;
using shell_test::captured_log;

const std::string index_html = "<!doctype html><html><body>desk</body></html>";
const std::string script = "export const desk = 1;";
const std::string favicon = "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>";
// The length-taking constructor keeps the embedded zero bytes, which a plain literal would cut
// short.
const std::string font = std::string("wOF2\0\1\0\0", 8) + "glyphs";

// A function-local static builds the table once and every test shares it, so tests here must not
// change it.
asset_fixture& site() {
  static asset_fixture fixture({
      {"/index.html", index_html},
      {"/assets/index-DIBF1awj.js", script},
      {"/assets/index-Cn1G9ZTM.css", "body{margin:0}"},
      {"/assets/geist-latin.woff2", font},
      {"/favicon.svg", favicon},
      {"/docs.html", "<!DOCTYPE html><p>docs</p>"},
      {"/guide/index.html", "<html><p>guide</p></html>"},
      {"/caf\xc3\xa9.txt", "menu"},
      {"/bad-\xef\xbf\xbd.txt", "replaced"},
      {"/a b.json", "{}"},
  });
  return fixture;
}

// request is the raw path handed to serve_asset; body and mime_type are what the response must
// carry.
struct served_case {
  std::string request;
  std::string body;
  const char* mime_type;
};

// Test names show the request, reduced to characters CTest accepts.
void PrintTo(const served_case& c, std::ostream* out) { *out << c.request.size() << "-byte path"; }

// The index prefix keeps names unique after truncation, and each non-alphanumeric character
// becomes an underscore; case 2, /index.html, becomes 2__index_html.
std::string case_name(const testing::TestParamInfo<served_case>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (char c : info.param.request.substr(0, 32))
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return name;
}

class ServeAsset : public testing::TestWithParam<served_case> {};

TEST_P(ServeAsset, answersEveryPathFromTheTableWithTheRightBytesAndType) {
  const auto& c = GetParam();
  captured_log capture;
  const auto response =
      shell::serve_asset(site().table(), c.request, shell::app_origin, capture.log);
  // The trace is cut to 80 characters so a failure on long_path stays readable.
  SCOPED_TRACE(c.request.substr(0, 80));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(shell_test::to_string(response.body), c.body);
  EXPECT_EQ(response.mime_type, c.mime_type);
  // The Content-Type header must agree with the mime_type field, not merely be present.
  EXPECT_EQ(response.header("Content-Type"), c.mime_type);
}

const std::string long_path = "/" + std::string(100000, 'a');

INSTANTIATE_TEST_SUITE_P(
    NormalPaths, ServeAsset,
    testing::Values(served_case{"/", index_html, "text/html"},
                    served_case{"", index_html, "text/html"},
                    served_case{"/index.html", index_html, "text/html"},
                    served_case{"/index.html/", index_html, "text/html"},
                    served_case{"/favicon%2Esvg", favicon, "image/svg+xml"},
                    served_case{"/favicon%2esvg", favicon, "image/svg+xml"},
                    served_case{"/assets/index-DIBF1awj.js", script, "text/javascript"},
                    served_case{"/assets/index-Cn1G9ZTM.css", "body{margin:0}", "text/css"},
                    served_case{"/assets/geist-latin.woff2", font, "application/font-woff"},
                    served_case{"/caf%C3%A9.txt", "menu", "text/plain"},
                    served_case{"/a%20b.json", "{}", "application/json"},
                    served_case{"/docs", "<!DOCTYPE html><p>docs</p>", "text/html"},
                    served_case{"/guide", "<html><p>guide</p></html>", "text/html"},
                    served_case{"/guide/", "<html><p>guide</p></html>", "text/html"},
                    served_case{"/customers/42", index_html, "text/html"},
                    served_case{"//favicon.svg", favicon, "image/svg+xml"}),
    case_name);

// Hostile paths only ever index the table: each lands on a real entry or the page.
INSTANTIATE_TEST_SUITE_P(
    HostilePaths, ServeAsset,
    testing::Values(served_case{"/../index.html", index_html, "text/html"},
                    served_case{"/%2e%2e/%2e%2e/etc/passwd", index_html, "text/html"},
                    served_case{"/assets/../../../../etc/passwd", index_html, "text/html"},
                    served_case{"/assets/%00.js", index_html, "text/html"},
                    served_case{"/index.html%00", index_html, "text/html"},
                    served_case{std::string("/index.html\0", 12), index_html, "text/html"},
                    served_case{"/%", index_html, "text/html"},
                    served_case{"/%zz%4", index_html, "text/html"},
                    served_case{"/bad-%FF.txt", "replaced", "text/plain"},
                    served_case{"/bad-\xff.txt", "replaced", "text/plain"},
                    served_case{"/FAVICON.SVG", index_html, "text/html"},
                    served_case{"/%C0%AF", index_html, "text/html"},
                    served_case{long_path, index_html, "text/html"},
                    served_case{"/?query=1#frag", index_html, "text/html"}),
    case_name);

// Candidates are tried in a fixed order, name.html, then name/index.html, then index.html, with
// one debug line per candidate passed over; the trailing slash is gone from the name shown.
TEST(ServeAssetFallback, aRouteWithoutFileIsAnsweredWithThePageAfterThreeDebugLines) {
  captured_log capture;
  const auto response =
      shell::serve_asset(site().table(), "/customers/", shell::app_origin, capture.log);
  EXPECT_EQ(shell_test::to_string(response.body), index_html);
  EXPECT_EQ(response.mime_type, "text/html");
  EXPECT_EQ(capture.lines,
            (std::vector<std::string>{
                "DEBUG Asset `customers` not found; fallback to customers.html",
                "DEBUG Asset `customers` not found; fallback to customers/index.html",
                "DEBUG Asset `customers` not found; fallback to index.html",
            }));
}

// When name.html exists only one line is logged, and a direct hit logs nothing.
TEST(ServeAssetFallback, stopsAtTheFirstCandidateThatExists) {
  captured_log capture;
  shell::serve_asset(site().table(), "/docs", shell::app_origin, capture.log);
  EXPECT_EQ(capture.lines,
            std::vector<std::string>{"DEBUG Asset `docs` not found; fallback to docs.html"});
  capture.lines.clear();
  shell::serve_asset(site().table(), "/favicon.svg", shell::app_origin, capture.log);
  EXPECT_TRUE(capture.lines.empty());
}

TEST(ServeAssetFallback, debugLinesAreFilteredOutBelowTheDebugThreshold) {
  captured_log capture;
  capture.log.set_threshold(shell::log_level::info);
  const auto response =
      shell::serve_asset(site().table(), "/customers", shell::app_origin, capture.log);
  EXPECT_EQ(response.status, 200);
  EXPECT_TRUE(capture.lines.empty());
}

// The second list holds stored bytes that must decode; since these do not, app.js counts as
// missing and all three fallback lines appear.
TEST(ServeAssetFallback, aStreamThatDoesNotDecodeCountsAsMissing) {
  asset_fixture broken({{"/index.html", index_html}},
                       {{"/app.js", shell_test::to_bytes("not a brotli stream at all")}});
  captured_log capture;
  const auto response =
      shell::serve_asset(broken.table(), "/app.js", shell::app_origin, capture.log);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(shell_test::to_string(response.body), index_html);
  EXPECT_EQ(capture.lines.size(), 3U);
}

// Four lines are the three fallback lines plus the error, and the body repeats the same message.
TEST(ServeAssetFailure, withoutAnIndexPageTheAnswerIs500AndTheFailureIsLogged) {
  asset_fixture no_index({{"/app.js", script}});
  captured_log capture;
  const auto response =
      shell::serve_asset(no_index.table(), "/missing/", shell::app_origin, capture.log);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.mime_type, "text/plain");
  EXPECT_EQ(shell_test::to_string(response.body), "asset not found: missing");
  ASSERT_EQ(capture.lines.size(), 4U);
  EXPECT_EQ(capture.lines.back(), "ERROR asset not found: missing");
}

TEST(ServeAssetLog, aDecodedPathCanNeitherCutNorForgeALogLine) {
  // %0A would start a forged line, %00 would end the line early in a C sink.
  captured_log capture;
  const auto response =
      shell::serve_asset(site().table(), "/x%0A[shell ERROR] forged%00%0D%09%1B%7F%5Cn",
                         shell::app_origin, capture.log);
  EXPECT_EQ(shell_test::to_string(response.body), index_html);
  // Each control byte is shown escaped, and a decoded backslash is doubled, so %5Cn appears as a
  // doubled backslash followed by n and cannot pass for an escaped newline.
  const std::string shown = R"(x\n[shell ERROR] forged\x00\r\t\x1b\x7f\\n)";
  EXPECT_EQ(capture.lines,
            (std::vector<std::string>{
                "DEBUG Asset `" + shown + "` not found; fallback to " + shown + ".html",
                "DEBUG Asset `" + shown + "` not found; fallback to " + shown + "/index.html",
                "DEBUG Asset `" + shown + "` not found; fallback to index.html",
            }));
}

TEST(ServeAssetLog, theFailureLineIsEscapedButThePageGetsThePathAsItAsked) {
  asset_fixture no_index({{"/app.js", script}});
  captured_log capture;
  // The error threshold drops the three debug lines, leaving just the failure line.
  capture.log.set_threshold(shell::log_level::error);
  const auto response =
      shell::serve_asset(no_index.table(), "/a%0Ab%00c%5C", shell::app_origin, capture.log);
  EXPECT_EQ(response.status, 500);
  // The body keeps the raw decoded bytes, six of them including the zero, while only the log line
  // is escaped.
  EXPECT_EQ(shell_test::to_string(response.body),
            "asset not found: " + std::string("a\nb\0c\\", 6));
  EXPECT_EQ(capture.lines, std::vector<std::string>{R"(ERROR asset not found: a\nb\x00c\\)"});
}

TEST(ServeAssetHeaders, carryOnlyTheTypeAndTheShellsOwnOrigin) {
  // The two-argument overload is used, and the expected list is exactly two headers in this order.
  const auto response = shell::serve_asset(site().table(), "/assets/index-DIBF1awj.js");
  EXPECT_EQ(response.headers, (std::vector<std::pair<std::string, std::string>>{
                                  {"Content-Type", "text/javascript"},
                                  {"Access-Control-Allow-Origin", "zuvo://localhost"}}));
  EXPECT_EQ(response.header("content-security-policy"), "");
}

// A request as the engine hands it over: the whole address, and its path part.
shell::request request_for(std::string uri) {
  shell::request req;
  req.path = std::string(shell::uri_path(uri));
  req.uri = std::move(uri);
  return req;
}

TEST(ServeAssetHost, onlyTheShellsOwnHostIsAnsweredFromTheTable) {
  // A bare host, a query or a fragment with no path all count as the root and get the index page.
  const std::vector<std::pair<std::string, std::string>> own = {
      {"zuvo://localhost/assets/index-DIBF1awj.js", script},
      {"zuvo://localhost/", index_html},
      {"zuvo://localhost", index_html},
      {"zuvo://localhost?x=1", index_html},
      {"zuvo://localhost#top", index_html},
  };
  for (const auto& [uri, body] : own) {
    const auto response = shell::serve_asset(site().table(), request_for(uri));
    EXPECT_EQ(response.status, 200) << uri;
    EXPECT_EQ(shell_test::to_string(response.body), body) << uri;
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "zuvo://localhost") << uri;
  }
}

TEST(ServeAssetHost, anyOtherHostIsNotFoundAndNothingIsLookedUp) {
  // "/missing" would leave three fallback lines in the log had the table been asked.
  const std::vector<std::string> foreign = {
      "zuvo://evil/index.html",
      "zuvo://evil/missing",
      "zuvo://localhost.evil/missing",
      "zuvo://localhost.evil",
      "zuvo://LOCALHOST?",
      "zuvo://LocalHost/missing",
      "zuvo://x@localhost/missing",
      "zuvo://localhost@evil/missing",
      "zuvo://localhost:8080/missing",
      "zuvo://localhost:/missing",
      "zuvo://localhost%2e/missing",
      "zuvo://localhost\\evil/missing",
      "zuvo:///missing",
      "zuvo:/localhost/missing",
      "ZUVO://localhost/missing",
      "https://localhost/missing",
      "",
  };
  for (const auto& uri : foreign) {
    captured_log capture;
    const auto response =
        shell::serve_asset(site().table(), request_for(uri), shell::app_origin, capture.log);
    EXPECT_EQ(response.status, 404) << uri;
    EXPECT_EQ(response.mime_type, "text/plain") << uri;
    EXPECT_EQ(shell_test::to_string(response.body), "not found") << uri;
    // A refusal carries only Content-Type, with no Access-Control-Allow-Origin header.
    EXPECT_EQ(response.headers,
              (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "text/plain"}}))
        << uri;
    EXPECT_TRUE(capture.lines.empty()) << uri;
  }
}

TEST(NormalizeAssetPath, followsTheResolutionSteps) {
  // Only one leading slash is removed, so ///x keeps two. /a%2F keeps its decoded trailing slash
  // while /index.html/ loses its literal one, which shows trailing-slash handling runs before
  // decoding.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html/", "index.html"},
      {"//", ""},
      {"///x", "//x"},
      {"/a%2Fb", "a/b"},
      {"/a%2F", "a/"},
      {"/%2F", "/"},
      {"/assets/x.js", "assets/x.js"},
      {"no-slash", "no-slash"},
      {"/%E2%82%AC", "\xe2\x82\xac"},
  };
  for (const auto& [request, expected] : cases)
    EXPECT_EQ(shell::normalize_asset_path(request), expected) << request;
}

TEST(PercentDecodeUtf8, replacesEachInvalidSequenceWithOneReplacementCharacter) {
  const std::string r = "\xef\xbf\xbd";
  // Escapes are decoded in upper or lower case hex, and malformed escapes stay as literal text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%41%62c", "Abc"},
      {"%e2%82%ac", "\xe2\x82\xac"},
      {"%F0%9F%98%80", "\xf0\x9f\x98\x80"},
      {"%FF", r},
      {"%C3", r},
      {"%C3%28", r + "("},
      {"%E0%80%80", r + r + r},         // overlong
      {"%ED%A0%80", r + r + r},         // surrogate
      {"%F4%90%80%80", r + r + r + r},  // above U+10FFFF
      {"%F0%9F%98", r},                 // truncated four-byte sequence
      {"%F0%9F%98x", r + "x"},
      {"\xff\xfe", r + r},  // raw bytes are checked too
      {"%", "%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"100%", "100%"},
      {"%00", std::string(1, '\0')},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(shell::percent_decode_utf8(input), expected) << input;
}

TEST(UriPath, takesThePathPartOfAnAbsoluteAddress) {
  // Query and fragment are dropped, an address with no path yields /, and a bare path comes back
  // unchanged.
  EXPECT_EQ(shell::uri_path("zuvo://localhost/assets/a.js?v=1#x"), "/assets/a.js");
  EXPECT_EQ(shell::uri_path("zuvo://localhost"), "/");
  EXPECT_EQ(shell::uri_path("zuvo://localhost?x"), "/");
  EXPECT_EQ(shell::uri_path("/index.html"), "/index.html");
}

TEST(IsUnderOrigin, acceptsOnlyTheExactOrigin) {
  EXPECT_TRUE(shell::is_under_origin("zuvo://localhost/index.html"));
  EXPECT_TRUE(shell::is_under_origin("zuvo://localhost"));
  EXPECT_TRUE(shell::is_under_origin("zuvo://localhost?x"));
  EXPECT_FALSE(shell::is_under_origin("zuvo://localhost.evil.com/"));
  EXPECT_FALSE(shell::is_under_origin("zuvo://localhost:8080/"));
  EXPECT_FALSE(shell::is_under_origin("https://localhost/"));
  // A truncated host is refused as well as a longer one, so the origin must match exactly before
  // the end, a slash or a query.
  EXPECT_FALSE(shell::is_under_origin("zuvo://localhos"));
  EXPECT_FALSE(shell::is_under_origin(""));
}

}  // namespace
