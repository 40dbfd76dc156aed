#include "manifest.hpp"

#include <array>

namespace shell::opener {
namespace {

constexpr std::array<std::string_view, 3> commands = {"open_url", "open_path",
                                                      "reveal_item_in_dir"};
// open_path is catalogued but left out of the default set: a page may open
// web, mail and telephone addresses, never files by path.
constexpr std::array<std::string_view, 2> default_commands = {"open_url", "reveal_item_in_dir"};

}  // namespace

permission_manifest manifest() {
  auto opener = make_command_manifest("opener", commands, default_commands);
  auto& urls = opener.permissions["allow-default-urls"].scope.allow;
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"})
    urls.push_back(nlohmann::json{{"url", pattern}});
  opener.sets["default"].emplace_back("allow-default-urls");
  return opener;
}

}  // namespace shell::opener
