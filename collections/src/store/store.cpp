#include "store/store.hpp"

namespace collections {

// Out of line, so that Store's virtual table is made here once.
Store::~Store() = default;

}  // namespace collections
