#pragma once
// Time as the service records it: milliseconds since 1970-01-01T00:00:00Z.

#include <cstdint>
#include <string>

namespace collections {

using Millis = std::int64_t;

Millis now_millis();

/// ISO 8601 in UTC with milliseconds: "2026-12-16T08:05:09.123Z".
std::string iso8601(Millis at);

/// The UTC calendar day that holds a moment.
struct UtcDay {
  Millis start;      // inclusive
  Millis end;        // exclusive
  std::string date;  // "2026-12-16"
};
UtcDay utc_day_of(Millis at);

}  // namespace collections
