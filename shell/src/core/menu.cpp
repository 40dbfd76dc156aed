/*
 * Builds the shell's default menu bar from the application's about metadata. The first submenu is
 * named after the application and holds About, Services, Hide, Hide Others and Quit. File, Edit,
 * View, Window and Help follow in that order. Every item comes from the local helper, which leaves
 * the metadata field empty. Only the About item gets that field filled in.
 */
#include "shell/menu.hpp"

namespace shell {
namespace {

menu_item item(menu_role role, std::string label, std::string accelerator = {}) {
  // The last field is left empty; default_menu fills it only on the About item.
  return menu_item{role, std::move(label), std::move(accelerator), std::nullopt};
}

// A separator has no label and no accelerator.
menu_item separator() { return item(menu_role::separator, {}); }

}  // namespace

menu_bar default_menu(const about_metadata& about) {
  const std::string& name = about.name;
  menu_item about_item = item(menu_role::about, "About " + name);
  about_item.about = about;

  menu_bar bar;
  bar.submenus.push_back(
      {name,
       {std::move(about_item), separator(), item(menu_role::services, "Services"), separator(),
        item(menu_role::hide, "Hide " + name, "CmdOrCtrl+H"),
        item(menu_role::hide_others, "Hide Others", "CmdOrCtrl+Alt+H"), separator(),
        item(menu_role::quit, "Quit " + name, "CmdOrCtrl+Q")}});
  bar.submenus.push_back({"File", {item(menu_role::close_window, "Close Window", "CmdOrCtrl+W")}});
  bar.submenus.push_back(
      {"Edit",
       {item(menu_role::undo, "Undo", "CmdOrCtrl+Z"),
        item(menu_role::redo, "Redo", "CmdOrCtrl+Shift+Z"), separator(),
        item(menu_role::cut, "Cut", "CmdOrCtrl+X"), item(menu_role::copy, "Copy", "CmdOrCtrl+C"),
        item(menu_role::paste, "Paste", "CmdOrCtrl+V"),
        item(menu_role::select_all, "Select All", "CmdOrCtrl+A")}});
  // The full-screen shortcut is a bare F11, with no CmdOrCtrl modifier.
  bar.submenus.push_back({"View", {item(menu_role::fullscreen, "Toggle Full Screen", "F11")}});
  // Close Window appears twice; only File's item carries the shortcut so one key has one owner.
  submenu window{
      "Window",
      {item(menu_role::minimize, "Minimize", "CmdOrCtrl+M"), item(menu_role::maximize, "Maximize"),
       separator(), item(menu_role::close_window, "Close Window")}};
  // Only this submenu sets window_menu and only Help sets help_menu. Help is pushed with no items
  // of its own.
  window.window_menu = true;
  bar.submenus.push_back(std::move(window));
  submenu help{"Help", {}};
  help.help_menu = true;
  bar.submenus.push_back(std::move(help));
  return bar;
}

}  // namespace shell
