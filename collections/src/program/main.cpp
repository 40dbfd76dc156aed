/*
 * Parses the command line, then prints help or runs the service. The exit status is 2 for a bad
 * command line, 0 after help, otherwise run_service's status.
 */
#include <iostream>

#include "program/app.hpp"
#include "program/options.hpp"

int main(int argc, char** argv) {
  const auto parsed = collections::parse_options({argv + 1, argv + argc});
  if (!parsed.error.empty()) {
    std::cerr << "zuvo-collections: " << parsed.error << "\nTry zuvo-collections --help.\n";
    return 2;
  }
  if (parsed.options.help) {
    std::cout << collections::usage();
    return 0;
  }
  return collections::run_service(parsed.options);
}
