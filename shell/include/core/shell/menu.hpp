// The default application menu as plain data; each backend renders it with
// its own widgets and maps every role to its platform's action.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

/// The standard action behind a menu item.
enum class menu_role {
  separator,
  about,
  services,
  hide,
  hide_others,
  quit,
  close_window,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  fullscreen,
  minimize,
  maximize,
};

/// What the About item shows.
struct about_metadata {
  std::string name;
  std::string version;
  std::optional<std::string> copyright;  ///< the legal notice, when set
  std::optional<std::string> publisher;  ///< when set
  friend bool operator==(const about_metadata&, const about_metadata&) = default;
};

struct menu_item {
  menu_role role = menu_role::separator;
  std::string label;                    ///< empty for a separator
  std::string accelerator;              ///< "CmdOrCtrl+Shift+Z" style, empty for none
  std::optional<about_metadata> about;  ///< only on the About item
};

struct submenu {
  std::string title;
  std::vector<menu_item> items;
  bool window_menu = false;  ///< the application's window menu
  bool help_menu = false;    ///< the application's help menu
};

struct menu_bar {
  std::vector<submenu> submenus;
};

/// The six submenus: {name} (About, Services, Hide, Hide Others, Quit), File,
/// Edit, View, Window (window menu) and Help (empty, help menu).
menu_bar default_menu(const about_metadata& about);

}  // namespace shell
