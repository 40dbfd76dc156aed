// The shipped program's context: the front end that the build embedded.
#include "context.hpp"

namespace zuvo {

shell::EmbeddedAssetTable embedded_assets();  // generated from the front-end build

shell::AppContext generate_context() { return make_context(embedded_assets()); }

}  // namespace zuvo
