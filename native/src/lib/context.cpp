/*
 * Assembles the whole application context from the generated literals and the given assets.
 */
#include "context.hpp"

namespace zuvo {

shell::AppContext make_context(shell::EmbeddedAssetTable assets) {
  shell::AppContext context;
  context.config = app_config();
  context.package = package_info(context.config);
  context.catalogue = permission_catalogue();
  // Needs the catalogue stored first, since the grant resolves against it.
  context.permissions = main_window_permissions(context.catalogue);
  context.assets = std::move(assets);
  context.defaultWindowIcon = default_window_icon();
  return context;
}

}  // namespace zuvo
