// Glob matching for window labels and URL scopes.
#pragma once

#include <string>
#include <string_view>

#include "shell/permissions.hpp"

namespace shell {

/// Whether `text` matches `pattern`, where "*" stands for any sequence of
/// characters (also "/" and none) and every other character for itself.
bool glob_match(std::string_view pattern, std::string_view text);

/// Whether `url`, as text, matches the `url` pattern of at least one allow
/// entry and of no deny entry. Entries without a string `url` are ignored.
bool url_in_scope(const scope_entries& scope, std::string_view url);

/// "Not allowed to open url {url}".
std::string url_not_allowed_text(std::string_view url);

}  // namespace shell
