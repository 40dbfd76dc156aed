// A test build whose context builder throws, as a broken generated literal
// would: the program must end with status 101 and a one-line notice, and
// never show a window.
#include <stdexcept>

#include "command_handler.hpp"
#include "run.hpp"

int main() {
  zuvo::run_with([]() -> shell::AppContext { throw std::runtime_error("version literal 0.x"); },
                 zuvo::commandHandler);
}
