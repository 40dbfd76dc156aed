/*
 * Matches glob patterns whose only wildcard is * against labels and URLs, and decides whether a
 * URL falls inside a scope. A URL is inside when some allow entry's url glob matches it and no
 * deny entry's does.
 */
#include "shell/url_glob.hpp"

namespace shell {

// Greedy matching with one backtrack point (the last "*"): linear in practice
// and never exponential, whatever patterns a page's input meets.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

bool any_url_entry_matches(const std::vector<nlohmann::json>& entries, std::string_view url) {
  for (const auto& entry : entries) {
    // Entries that are not objects or lack a string url are skipped, so an allow list made only of
    // such entries admits nothing.
    if (!entry.is_object()) continue;
    auto it = entry.find("url");
    if (it == entry.end() || !it->is_string()) continue;
    if (glob_match(it->get_ref<const std::string&>(), url)) return true;
  }
  return false;
}

}  // namespace

bool url_in_scope(const scope_entries& scope, std::string_view url) {
  return any_url_entry_matches(scope.allow, url) && !any_url_entry_matches(scope.deny, url);
}

std::string url_not_allowed_text(std::string_view url) {
  return "Not allowed to open url " + std::string(url);
}

}  // namespace shell
