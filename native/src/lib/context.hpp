// The generated application context: everything the program runs on, fixed
// when it is built.
#pragma once

#include "shell/app_context.hpp"

namespace zuvo {

/// The configuration record, as a literal.
shell::AppConfig app_config();
/// The package information derived from the configuration. Throws when the
/// version does not parse (it always does: it is a literal).
shell::PackageInfo package_info(const shell::AppConfig& config);
/// The 32×32 default window icon, drawn by code.
shell::Icon default_window_icon();
/// The catalogue of every module's permissions, and the main window's grant resolved against it.
shell::permission_catalogue permission_catalogue();
shell::resolved_permissions main_window_permissions(const shell::permission_catalogue& catalogue);

/// The context around `assets`. Throws on an inconsistent literal.
shell::AppContext make_context(shell::EmbeddedAssetTable assets);
/// The context of the shipped program, with the front end embedded at build time.
shell::AppContext generate_context();

}  // namespace zuvo
