#pragma once
// HTTP field values that are comma-separated lists ("GET, POST",
// "Content-Type, Idempotency-Key", "gzip, chunked"), read member by member.

#include <string_view>
#include <vector>

namespace collections {

/// The members of a list, blanks around each trimmed; empty members are kept
/// ("a,,b" has three), so a caller can refuse them.
std::vector<std::string_view> list_members(std::string_view list);

/// Whether name is a member of list, letter case ignored.
bool list_has(std::string_view list, std::string_view name);

}  // namespace collections
