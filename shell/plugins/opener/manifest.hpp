// The opener plug-in's permissions: its three commands and the default URL scope.
#pragma once

#include "shell/permissions.hpp"

namespace shell::opener {

/// The manifest of module "opener": allow/deny permissions for open_url,
/// open_path and reveal_item_in_dir, "allow-default-urls" (URL scope mailto:,
/// tel:, http:, https:) and the "default" set (open_url, reveal_item_in_dir,
/// default URLs).
permission_manifest manifest();

}  // namespace shell::opener
