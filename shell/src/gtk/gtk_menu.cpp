// Renders the neutral menu model as the application's menu bar (GMenu) with
// one GAction per role. Each window shows the bar above its page.
//
// Roles without a GTK meaning: Services (a macOS system menu) and Hide Others
// (GTK cannot hide other applications) are shown but disabled, so the bar
// keeps the model's shape; Hide minimises the application's windows, the
// nearest thing an X11 or Wayland desktop offers.
#include <string>

#include "gtk_window.hpp"

namespace shell::gtk {
namespace {

// Pairs a model role with the GAction name registered on the application; menu entries refer to it
// as "app." followed by the name.
struct role_action {
  menu_role role;
  const char* name;  // "app.<name>"
};

// A role missing from this table gets no action, and install_menu leaves its items out of the bar.
constexpr role_action actions[] = {
    {menu_role::about, "about"},
    {menu_role::services, "services"},
    {menu_role::hide, "hide"},
    {menu_role::hide_others, "hide-others"},
    {menu_role::quit, "quit"},
    {menu_role::close_window, "close-window"},
    {menu_role::undo, "undo"},
    {menu_role::redo, "redo"},
    {menu_role::cut, "cut"},
    {menu_role::copy, "copy"},
    {menu_role::paste, "paste"},
    {menu_role::select_all, "select-all"},
    {menu_role::fullscreen, "fullscreen"},
    {menu_role::minimize, "minimize"},
    {menu_role::maximize, "maximize"},
};

// Linear scan of the table; returns nullptr for any role not listed, the separator role included.
const char* action_name(menu_role role) {
  for (const auto& a : actions) {
    if (a.role == role) return a.name;
  }
  return nullptr;
}

// Shared by every action of the bar: owned by the application object (see install_menu) and passed
// as the user data of each activate handler.
struct menu_context {
  gtk_platform* platform;
  about_metadata about;
};

// The runtime's window behind the active GTK window, if any.
window* active_window(gtk_platform& p) {
  // Matched by pointer against each runtime window's GTK window; the cast relies on every window
  // of this backend being a gtk_window. Gives nullptr when no application window is active or none
  // matches.
  GtkWindow* active = gtk_application_get_active_window(p.app());
  for (window* w : p.rt().windows()) {
    if (static_cast<gtk_window*>(w)->native() == active) return w;
  }
  return nullptr;
}

void show_about(menu_context& m) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(about, m.about.name.c_str());
  gtk_about_dialog_set_version(about, m.about.version.c_str());
  if (m.about.copyright) gtk_about_dialog_set_copyright(about, m.about.copyright->c_str());
  if (m.about.publisher) gtk_about_dialog_set_website_label(about, m.about.publisher->c_str());
  if (GtkWindow* parent = gtk_application_get_active_window(m.platform->app())) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  }
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // With hide-on-close off, closing destroys the dialog rather than hiding it, so repeated About
  // choices do not leave hidden dialogs behind.
  gtk_window_set_hide_on_close(GTK_WINDOW(dialog), FALSE);
  gtk_window_present(GTK_WINDOW(dialog));
}

// One handler for every action, told apart by its name. About, Quit and Hide need no window; every
// other role acts on the active window and is dropped when there is none. Services and Hide Others
// are created disabled and match no branch here.
void on_action(GSimpleAction* action, GVariant*, gpointer data) {
  auto& m = *static_cast<menu_context*>(data);
  const std::string name = g_action_get_name(G_ACTION(action));
  window* w = active_window(*m.platform);
  if (name == "about") return show_about(m);
  if (name == "quit") return m.platform->rt().exit(0);
  if (name == "hide") {
    // Hide minimises each runtime window, not only the active one.
    for (window* each : m.platform->rt().windows()) each->minimize();
    return;
  }
  if (!w) return;
  if (name == "close-window") return w->close();
  // Acts as a toggle: reads the window's current fullscreen flag and asks for the opposite.
  if (name == "fullscreen") return w->set_fullscreen(!w->flags().fullscreen);
  if (name == "minimize") return w->minimize();
  if (name == "maximize") return w->toggle_maximize();
  if (name == "undo") return w->edit(edit_command::undo);
  if (name == "redo") return w->edit(edit_command::redo);
  if (name == "cut") return w->edit(edit_command::cut);
  if (name == "copy") return w->edit(edit_command::copy);
  if (name == "paste") return w->edit(edit_command::paste);
  if (name == "select-all") return w->edit(edit_command::select_all);
}

// "CmdOrCtrl+Shift+Z" → "<Control><Shift>z".
std::string gtk_accelerator(std::string_view text) {
  // Splits on '+': each part before the last is a modifier and the last is the key. Cmd and Option
  // map to Control and Alt; unknown modifier names are dropped. "CmdOrCtrl+Shift+Z" gives
  // "<Control>", then "<Shift>", then the key "z".
  std::string out;
  while (!text.empty()) {
    const std::size_t plus = text.find('+');
    const std::string_view part = text.substr(0, plus);
    if (plus == std::string_view::npos) {
      std::string key(part);
      // Single letters are lowercased ("Z" becomes "z"); longer key names such as "F5" pass
      // through unchanged.
      if (key.size() == 1) key[0] = static_cast<char>(std::tolower(key[0]));
      return out + key;
    }
    if (part == "CmdOrCtrl" || part == "Ctrl" || part == "Cmd" || part == "Control") {
      out += "<Control>";
    } else if (part == "Shift") {
      out += "<Shift>";
    } else if (part == "Alt" || part == "Option") {
      out += "<Alt>";
    } else if (part == "Super") {
      out += "<Super>";
    }
    // Text ending in '+' is empty after this step, so the loop ends and only the modifiers are
    // returned.
    text.remove_prefix(plus + 1);
  }
  return out;
}

}  // namespace

void install_menu(gtk_platform& platform, const menu_bar& menu) {
  // The context is stored as data on the application object, and GLib deletes it when that object
  // is finalised or the data is replaced, so the action handlers can use it for the application's
  // lifetime.
  auto* context = new menu_context{&platform, {}};
  g_object_set_data_full(G_OBJECT(platform.app()), "zuvo-menu", context,
                         [](gpointer d) { delete static_cast<menu_context*>(d); });
  GMenu* bar = g_menu_new();
  for (const submenu& sub : menu.submenus) {
    GMenu* items = g_menu_new();
    GMenu* section = g_menu_new();
    for (const menu_item& item : sub.items) {
      // A separator closes the current section and opens a new one, so a leading separator or two
      // in a row produce an empty section.
      if (item.role == menu_role::separator) {
        g_menu_append_section(items, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
        section = g_menu_new();
        continue;
      }
      const char* name = action_name(item.role);
      if (!name) continue;
      // When several items carry About metadata, the last one read is what the dialog shows.
      if (item.about) context->about = *item.about;
      // A role that appears more than once gets a single action, created at its first item; later
      // items only add entries and accelerators.
      if (!g_action_map_lookup_action(G_ACTION_MAP(platform.app()), name)) {
        GSimpleAction* action = g_simple_action_new(name, nullptr);
        const bool meaningful =
            item.role != menu_role::services && item.role != menu_role::hide_others;
        g_simple_action_set_enabled(action, meaningful);
        g_signal_connect(action, "activate", G_CALLBACK(on_action), context);
        g_action_map_add_action(G_ACTION_MAP(platform.app()), G_ACTION(action));
        g_object_unref(action);
      }
      const std::string detailed = std::string("app.") + name;
      g_menu_append(section, item.label.c_str(), detailed.c_str());
      if (!item.accelerator.empty()) {
        const std::string accel = gtk_accelerator(item.accelerator);
        const char* accels[] = {accel.c_str(), nullptr};
        // Replaces the action's accelerators, so for a repeated role the last item's accelerator
        // is the one that holds.
        gtk_application_set_accels_for_action(platform.app(), detailed.c_str(), accels);
      }
    }
    // Closes the last open section of the submenu, which has no trailing separator to close it.
    g_menu_append_section(items, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    g_menu_append_submenu(bar, sub.title.c_str(), G_MENU_MODEL(items));
    g_object_unref(items);
  }
  gtk_application_set_menubar(platform.app(), G_MENU_MODEL(bar));
  g_object_unref(bar);
}

}  // namespace shell::gtk
