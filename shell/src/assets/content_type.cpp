/*
 * Chooses a MIME type for an asset from its path and its bytes. content_type tries three things in
 * order: a ".svg" suffix, then byte sniffing, then a lookup of the file extension. Sniffing
 * matches fixed signatures first, then the RIFF/WEBPVP pair, then HTML openings. When nothing
 * matches, the extension lookup falls back to text/html.
 */
#include "shell/content_type.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {
namespace {

using bytes = std::span<const std::uint8_t>;

// True only when the whole signature fits at offset. Signature chars are cast to unsigned bytes so
// that high bytes compare equal.
bool starts_with(bytes body, std::string_view signature, std::size_t offset = 0) {
  return body.size() >= offset + signature.size() &&
         std::equal(signature.begin(), signature.end(),
                    body.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

bool is_html_space(std::uint8_t b) {
  return b == 0x09 || b == 0x0a || b == 0x0c || b == 0x0d || b == 0x20;
}

// The markup openings that mark an HTML document, as in the WHATWG MIME
// sniffing standard
// (https://mimesniff.spec.whatwg.org/#identifying-a-resource-with-an-unknown-mime-type): matched
// case-insensitively after leading white space and followed by a blank or ">".
constexpr std::array<std::string_view, 17> html_openings = {"<!DOCTYPE HTML",
                                                            "<HTML",
                                                            "<HEAD",
                                                            "<SCRIPT",
                                                            "<IFRAME",
                                                            "<H1",
                                                            "<DIV",
                                                            "<FONT",
                                                            "<TABLE",
                                                            "<A",
                                                            "<STYLE",
                                                            "<TITLE",
                                                            "<B",
                                                            "<BODY",
                                                            "<BR",
                                                            "<P",
                                                            "<!--"};

// Skips leading HTML white space, then compares the next bytes against each opening with ASCII
// letters upper-cased. Only a space or ">" counts as the terminating byte. Example: for "
// <html>", start is 2 and "<HTML" ends at 7, where body[7] is ">", so the result is true. Plain
// "<html" with nothing after it is rejected.
bool looks_like_html(bytes body) {
  std::size_t start = 0;
  while (start < body.size() && is_html_space(body[start])) ++start;
  for (std::string_view opening : html_openings) {
    const std::size_t end = start + opening.size();
    if (end >= body.size()) continue;  // needs the terminating byte as well
    bool same = true;
    for (std::size_t i = 0; i < opening.size() && same; ++i) {
      std::uint8_t b = body[start + i];
      // The openings are stored upper case, so upper-casing the body byte makes the match
      // case-insensitive.
      if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
      same = b == static_cast<std::uint8_t>(opening[i]);
    }
    if (same && (body[end] == ' ' || body[end] == '>')) return true;
  }
  return false;
}

// Binary formats with an unambiguous leading signature. Weak ones (BMP's "BM")
// are left out so that a text file is never mistaken for them.
struct signature {
  // Raw bytes, compared byte for byte; some contain NUL.
  std::string_view magic;
  // Where the magic must begin; every entry uses 0 except one, which uses 4.
  std::size_t offset;
  std::string_view type;
};
// Checked in order, and the first match wins. Entries holding NUL bytes are built with an explicit
// length, because a string_view made from a literal alone would stop at the first NUL.
constexpr std::array<signature, 14> signatures = {{
    {"wOF2", 0, "application/font-woff"},
    {"wOFF", 0, "application/font-woff"},
    {"\x89PNG\r\n\x1a\n", 0, "image/png"},
    {"\xff\xd8\xff", 0, "image/jpeg"},
    {"GIF87a", 0, "image/gif"},
    {"GIF89a", 0, "image/gif"},
    {std::string_view("\x00\x00\x01\x00", 4), 0, "image/vnd.microsoft.icon"},
    {std::string_view("\x00\x61\x73\x6d", 4), 0, "application/wasm"},
    {"%PDF-", 0, "application/pdf"},
    {"ftyp", 4, "video/mp4"},
    {"OggS", 0, "audio/ogg"},
    {"\x1a\x45\xdf\xa3", 0, "video/webm"},
    {"PK\x03\x04", 0, "application/zip"},
    {"\x1f\x8b\x08", 0, "application/gzip"},
}};

// Matched exactly and case-sensitively, so "APP.JS" misses and falls back to text/html.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> extensions = {{
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"html", "text/html"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"csv", "text/csv"},
    {"ico", "image/vnd.microsoft.icon"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"bin", "application/octet-stream"},
}};

}  // namespace

std::optional<std::string_view> sniff_content_type(bytes body) {
  for (const auto& sig : signatures) {
    if (starts_with(body, sig.magic, sig.offset)) return sig.type;
  }
  // Only bytes 0 to 3 and 8 to 13 are compared; bytes 4 to 7 are not checked.
  if (starts_with(body, "RIFF") && starts_with(body, "WEBPVP", 8)) return "image/webp";
  if (looks_like_html(body)) return "text/html";
  return std::nullopt;
}

// The extension is whatever follows the last dot, so "assets/app.min.js" gives "js", which maps to
// text/javascript. A path without a dot is compared whole; for example "README" matches nothing
// and becomes text/html.
std::string_view content_type_by_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [ext, type] : extensions) {
    if (ext == extension) return type;
  }
  return "text/html";
}

// Sniffing outranks the extension: a file named "x.bin" that begins with one of the signatures
// gets that signature's type. The svg test comes first so an SVG is not sniffed as something else.
std::string_view content_type(std::string_view path, bytes body) {
  if (path.ends_with(".svg")) return "image/svg+xml";
  if (auto sniffed = sniff_content_type(body)) return *sniffed;
  return content_type_by_extension(path);
}

}  // namespace shell
