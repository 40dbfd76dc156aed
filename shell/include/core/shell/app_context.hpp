// The value the shell builds an application from.
#pragma once

#include <optional>

#include "shell/app_config.hpp"
#include "shell/embedded_assets.hpp"
#include "shell/icon.hpp"
#include "shell/package_info.hpp"
#include "shell/permissions.hpp"

namespace shell {

/// Everything fixed at build time that an application runs on: configuration,
/// permission set, embedded files, icon and package information. Built once
/// per process (on any thread: it holds no platform object) and moved into the
/// shell, which owns it afterwards.
struct AppContext {
  AppConfig config;
  permission_catalogue catalogue;    ///< every manifest, for lookups and reports
  resolved_permissions permissions;  ///< what the authority checks against
  EmbeddedAssetTable assets;
  std::optional<Icon> defaultWindowIcon;
  PackageInfo package;
};

}  // namespace shell
