/*
 * Turns a built front-end folder into C++ source that embeds it. collect reads every regular file
 * into key/byte pairs, and generate_source compresses each with compress and writes one byte array
 * per file, a table of keys and sizes, and at most one script hash. page_script_hash finds that
 * hash by reading the first script tag of /index.html and passing either its inline text or the
 * embedded file its src names to csp_sha256. Read, compression and hashing failures throw
 * std::runtime_error.
 */
#include "embed.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace embed_assets {
namespace fs = std::filesystem;

std::vector<source_file> collect(const fs::path& dir) {
  std::vector<source_file> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + entry.path().string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // The key is the path relative to `dir` with forward slashes and a leading slash, so
    // dir/assets/a.js becomes "/assets/a.js".
    files.push_back(
        {"/" + entry.path().lexically_relative(dir).generic_string(), std::move(bytes)});
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  return files;
}

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes) {
  constexpr int quality = BROTLI_MAX_QUALITY;  // 11: built once, decoded on every request
  constexpr int window_bits = 22;              // 4 MiB, the decoder's usual default
  // BrotliEncoderMaxCompressedSize is an upper bound, so one call always has room; `size` goes in
  // as the capacity and comes back as the bytes written, which the resize below keeps.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  if (BrotliEncoderCompress(quality, window_bits, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(),
                            &size, out.data()) != BROTLI_TRUE)
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

std::string csp_sha256(std::span<const std::uint8_t> text) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("sha-256 failed");
  // A 32-byte digest needs 4 * ceil(32 / 3) = 44 base64 characters, plus the terminating NUL that
  // EVP_EncodeBlock writes, so 45; `written` counts the 44 without the NUL.
  std::array<unsigned char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> base64{};
  const int written = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(length));
  return "'sha256-" +
         std::string(reinterpret_cast<const char*>(base64.data()),
                     static_cast<std::size_t>(written)) +
         "'";
}

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The value of attribute `name` in the tag text `<script ...>`, if present.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  // tolower maps byte to byte, so `lowered` has the same offsets as `tag`: matching ignores case
  // while the returned value keeps the tag's own case.
  const std::string lowered = lower(tag);
  for (std::size_t at = lowered.find(name); at != std::string::npos;
       at = lowered.find(name, at + 1)) {
    // The name must follow whitespace and be followed, after optional spaces, by '=', so
    // "data-src=" is skipped; the first occurrence that passes decides the result.
    const bool starts_word = at > 0 && std::isspace(static_cast<unsigned char>(lowered[at - 1]));
    std::size_t i = at + name.size();
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (!starts_word || i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    // A quoted value ends at the same quote character, and an unclosed quote gives nothing rather
    // than trying a later match; an unquoted value runs to whitespace or the end of the tag.
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const auto end = tag.find(tag[i], i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return std::string(tag.substr(i + 1, end - i - 1));
    }
    const auto end = tag.find_first_of(" \t\r\n>", i);
    return std::string(
        tag.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> page_script_hash(const std::vector<source_file>& files) {
  auto find = [&](std::string_view key) -> const source_file* {
    for (const auto& file : files) {
      if (file.key == key) return &file;
    }
    return nullptr;
  };
  const source_file* page = find("/index.html");
  if (page == nullptr) return std::nullopt;
  const std::string html(page->bytes.begin(), page->bytes.end());
  const std::string lowered = lower(html);
  const auto open = lowered.find("<script");
  if (open == std::string::npos) return std::nullopt;
  const auto tag_end = lowered.find('>', open);
  if (tag_end == std::string::npos) return std::nullopt;
  // The tag view stops just before '>', so `attribute` never sees it.
  const std::string_view tag(html.data() + open, tag_end - open);
  if (auto src = attribute(tag, "src")) {
    std::string key = *src;
    if (key.starts_with("./")) key.erase(0, 1);
    if (!key.starts_with('/')) key.insert(0, "/");
    const source_file* script = find(key);
    if (script == nullptr) return std::nullopt;  // an external address: nothing of ours to hash
    return csp_sha256(script->bytes);
  }
  const auto close = lowered.find("</script", tag_end);
  if (close == std::string::npos) return std::nullopt;
  // The inline text is every byte between '>' and "</script", untrimmed, because a CSP hash must
  // cover the script exactly as written.
  const std::string_view text(html.data() + tag_end + 1, close - tag_end - 1);
  return csp_sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

namespace {

// Keys become C++ string literals; anything beyond a safe set is written as a
// three-digit octal escape, which (unlike \x) cannot swallow the next character.
std::string cpp_string_literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '@') {
      out.push_back(static_cast<char>(c));
    } else {
      // The top octal digit is c >> 6, at most 3 for a byte, so every escape is three valid octal
      // digits: a space (32) becomes \040.
      const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)),
                             static_cast<char>('0' + ((c >> 3) & 7)),
                             static_cast<char>('0' + (c & 7)), '\0'};
      out.append(digits);
    }
  }
  return out + "\"";
}

}  // namespace

std::string generate_source(const std::vector<source_file>& files, std::string_view function) {
  std::string ns;
  std::string name(function);
  // The name splits at the last "::": "app::assets" gives namespace "app" and function "assets",
  // "a::b::c" gives "a::b", and a name without "::" is defined at global scope.
  if (const auto split = function.rfind("::"); split != std::string_view::npos) {
    ns = std::string(function.substr(0, split));
    name = std::string(function.substr(split + 2));
  }
  std::ostringstream out;
  out << "// Generated by embed-assets at build time; edit the front end, not this file.\n"
         "#include <array>\n#include <cstdint>\n#include <string_view>\n\n"
         "#include \"shell/embedded_assets.hpp\"\n\nnamespace {\n\n";
  std::ostringstream table;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Arrays are numbered file_0, file_1… in sorted key order, and the table row for each is built
    // in the same pass so indices match.
    const auto stored = compress(files[i].bytes);
    out << "// " << files[i].key.size() << "-byte key, " << files[i].bytes.size()
        << " bytes served\n"
        << "constexpr std::array<std::uint8_t, " << stored.size() << "> file_" << i << " = {";
    for (std::size_t b = 0; b < stored.size(); ++b) {
      out << (b % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(stored[b]) << ',';
    }
    out << "};\n";
    // The explicit length equals the original key size, since each octal escape decodes back to
    // one byte.
    table << "    shell::embedded_asset{std::string_view(" << cpp_string_literal(files[i].key)
          << ", " << files[i].key.size() << "), file_" << i << ", " << files[i].bytes.size()
          << "},\n";
  }
  out << "\nconstexpr std::array<shell::embedded_asset, " << files.size() << "> files = {\n"
      << table.str() << "};\n\n";
  const auto hash = page_script_hash(files);
  // The array has one element when a hash was found and zero otherwise, written as empty braces.
  out << "constexpr std::array<shell::csp_hash, " << (hash ? 1 : 0) << "> global_hashes = {";
  if (hash)
    out << "shell::csp_hash{shell::csp_hash_kind::script, " << cpp_string_literal(*hash) << "}";
  out << "};\n\n}  // namespace\n\n";
  // Arrays and table sit in the anonymous namespace above; only the named function is visible
  // outside the generated file.
  if (!ns.empty()) out << "namespace " << ns << " {\n";
  out << "shell::EmbeddedAssetTable " << name << "() {\n"
      << "  return shell::EmbeddedAssetTable(files, global_hashes);\n}\n";
  if (!ns.empty()) out << "}  // namespace " << ns << "\n";
  return out.str();
}

}  // namespace embed_assets
