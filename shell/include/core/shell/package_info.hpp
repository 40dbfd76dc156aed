// The application's package information, and the semantic version it carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace shell {

/// A semantic version (semver.org 2.0.0).
struct semver {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    ///< pre-release, without the "-"; empty when none
  std::string build;  ///< build metadata, without the "+"; empty when none

  /// "major.minor.patch[-pre][+build]".
  [[nodiscard]] std::string to_string() const;
  friend bool operator==(const semver&, const semver&) = default;
};

/// Parses "1.2.3", "1.2.3-rc.1+abc"; an `invalid_argument` error for anything else
/// (leading zeros, empty identifiers, missing parts).
result<semver> parse_semver(std::string_view text);

/// Who made the application and what it is called.
struct PackageInfo {
  std::string name;
  semver version;
  std::string authors;
  std::string description;
  std::string buildName;  ///< the name of the native package, e.g. "zuvo-agent"
};

}  // namespace shell
