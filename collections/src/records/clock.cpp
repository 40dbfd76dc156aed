/*
 * Converts millisecond timestamps into UTC calendar dates and ISO 8601 text. Days are counted with
 * a division that rounds down, so moments before 1970 fall on the correct day.
 */
#include "records/clock.hpp"

#include <chrono>
#include <cstdio>

namespace collections {
namespace {

constexpr Millis kDay = 24LL * 60 * 60 * 1000;

// C++ division truncates toward zero, so this subtracts one when the remainder is nonzero and the
// signs differ: floor_div(-1, kDay) is -1, not 0, which puts one millisecond before the epoch on
// the previous day.
Millis floor_div(Millis a, Millis b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

std::chrono::year_month_day date_of(Millis at) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{floor_div(at, kDay)}}};
}

}  // namespace

Millis now_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string iso8601(Millis at) {
  const auto date = date_of(at);
  // This is always within 0 to kDay-1, even for negative times; for at = -1 it is 86399999,
  // printed as 23:59:59.999.
  const Millis in_day = at - floor_div(at, kDay) * kDay;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long long>(in_day / 3'600'000),
                static_cast<long long>(in_day / 60'000 % 60),
                static_cast<long long>(in_day / 1000 % 60), static_cast<long long>(in_day % 1000));
  return text;
}

UtcDay utc_day_of(Millis at) {
  const Millis start = floor_div(at, kDay) * kDay;
  // The date text is the first ten characters (year, month and day) of the day start's ISO text.
  return {start, start + kDay, iso8601(start).substr(0, 10)};
}

}  // namespace collections
