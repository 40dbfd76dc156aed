// What the two programs of the bridge bench share: where the page's settings
// come from and how its figures leave the process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bridge_bench {

/// The run's settings as the bench script gives them (a JSON object text in
/// ZUVO_BRIDGE_BENCH), or "{}" for the page's defaults.
inline std::string config_text() {
  const char* text = std::getenv("ZUVO_BRIDGE_BENCH");
  return text && *text ? text : "{}";
}

/// Prints one line of the page's report on standard output. The line that
/// starts with "DONE" is the last: the process ends at once with status 0,
/// without closing the window or unwinding the toolkit, which the bench does
/// not measure.
inline void print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (line.starts_with("DONE")) std::_Exit(0);
}

}  // namespace bridge_bench
