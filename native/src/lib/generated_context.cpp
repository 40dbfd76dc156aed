// The shipped program's context, with the front end that the build embedded,
// and the start-up that uses it. Its own archive (zuvo_shipped) beside the
// rest of the library, so that test builds can link the same assembly around
// another page.
#include "command_handler.hpp"
#include "context.hpp"
#include "run.hpp"

namespace zuvo {

shell::EmbeddedAssetTable embedded_assets();  // generated from the front-end build

shell::AppContext generate_context() { return make_context(embedded_assets()); }

void run() { run_with(generate_context, commandHandler); }

}  // namespace zuvo
