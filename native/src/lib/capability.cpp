// The main window's permission set: the default permissions of every core
// module and of the opener, for local pages of the window "main" only.
#include "context.hpp"
#include "opener/manifest.hpp"

namespace zuvo {

shell::permission_catalogue permission_catalogue() {
  shell::permission_catalogue catalogue = shell::core_permission_manifests();
  shell::permission_manifest opener = shell::opener::manifest();
  catalogue.emplace(opener.module, std::move(opener));
  return catalogue;
}

shell::resolved_permissions main_window_permissions(const shell::permission_catalogue& catalogue) {
  const shell::capability main_capability{"main-capability",
                                          shell::execution_context::local,
                                          {"main"},
                                          {},
                                          {"core:default", "opener:default"}};
  auto resolved = shell::resolve_capabilities(catalogue, std::span(&main_capability, 1));
  if (!resolved) throw std::runtime_error(resolved.error().message);
  return std::move(resolved).value();
}

}  // namespace zuvo
