#include "lib/run.hpp"

// The process entry. Arguments are ignored: everything the program needs is
// compiled into it.
int main() {
  zuvo::run();
  return 0;
}
