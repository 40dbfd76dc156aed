/*
 * Parses and prints semantic versions. parse_semver first cuts off build metadata after the first
 * '+', then prerelease after the first '-'. Each of those parts must be dot-separated identifiers
 * of ASCII letters, digits and hyphens. What remains must be exactly three dot-separated decimal
 * numbers without leading zeros. Every failure is invalid_argument, with the whole input in the
 * message. to_string joins the parts back in the same order.
 */
#include "shell/package_info.hpp"

#include <charconv>

namespace shell {
namespace {

result<std::uint64_t> number_part(std::string_view part, std::string_view whole) {
  std::uint64_t value = 0;
  // "0" is accepted and "01" rejected.
  const bool leading_zero = part.size() > 1 && part.front() == '0';
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // A number above the uint64 range makes from_chars report an error. The end check rejects
  // trailing characters such as the "a" in "1a".
  if (part.empty() || leading_zero || ec != std::errc() || end != part.data() + part.size()) {
    return result<std::uint64_t>::failure(error_code::invalid_argument,
                                          "invalid semantic version: " + std::string(whole));
  }
  return value;
}

bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // When no dot is left, `dot - start` wraps around and substr clamps it, so `id` becomes the
    // rest of the text.
    const std::string_view id = text.substr(start, dot - start);
    // Catches "a..b", a leading or trailing dot, and an empty whole.
    if (id.empty()) return false;
    for (char c : id) {
      const bool ok =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::string semver::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) text += "-" + pre;
  if (!build.empty()) text += "+" + build;
  return text;
}

result<semver> parse_semver(std::string_view text) {
  const auto fail = [&] {
    return result<semver>::failure(error_code::invalid_argument,
                                   "invalid semantic version: " + std::string(text));
  };
  semver v;
  std::string_view core = text;
  // The build part is split off first because it may hold hyphens: "1.0.0-rc.1+build-5" gives
  // build "build-5", then pre "rc.1".
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    if (!valid_identifiers(v.build)) return fail();
    core = core.substr(0, plus);
  }
  // Splits at the first '-', so the prerelease part can hold more hyphens: "1.2.3-x-y" gives pre
  // "x-y".
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(core.substr(dash + 1));
    if (!valid_identifiers(v.pre)) return fail();
    core = core.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = core.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return fail();
    auto n = number_part(core.substr(0, dot), text);
    if (!n) return std::move(n).error();
    *parts[i] = *n;
    // After the patch number nothing may remain; anything extra has already failed the dot check
    // above.
    core = i < 2 ? core.substr(dot + 1) : std::string_view{};
  }
  return v;
}

}  // namespace shell
