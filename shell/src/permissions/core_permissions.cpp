// The commands of the shell's core modules, and which of them each module's
// "default" set allows: reading state, events, images, menus, tray icons and
// path helpers, but never changing, creating or closing windows and web views.
#include <array>

#include "shell/permissions.hpp"

namespace shell {
namespace {

using names = std::span<const std::string_view>;

// Each array's declared size must equal its count of names: a larger size pads the array with
// empty names, and a smaller one does not compile. The app default set grants reading the package
// name, version, identifier, bundle type and shell version, plus the two listener commands.
constexpr std::array<std::string_view, 8> app_default = {
    "bundle_type",       "identifier",      "name",
    "register_listener", "remove_listener", "supports_multiple_windows",
    "version",           "shell_version"};
// These app commands are listed as commands of core:app so the manifest knows them, but they are
// left out of its default set, for example hiding the app or changing its theme.
constexpr std::array<std::string_view, 7> app_other = {
    "app_hide",          "app_show",      "default_window_icon", "fetch_data_store_identifiers",
    "remove_data_store", "set_app_theme", "set_dock_visibility"};

// Every event command is granted by default, so core:event is added with no list of others.
constexpr std::array<std::string_view, 4> event_default = {"emit", "emit_to", "listen", "unlisten"};

// The image, menu, resources and tray lists are granted whole as well. modules::run has no table
// for these modules, so their commands are rejected as unsupported on this platform even when
// allowed.
constexpr std::array<std::string_view, 5> image_default = {"from_bytes", "from_path", "new", "rgba",
                                                           "size"};

// Includes names that only some desktops use, such as the nsapp entries; being listed grants them
// but does not make them run.
constexpr std::array<std::string_view, 22> menu_default = {"append",
                                                           "create_default",
                                                           "get",
                                                           "insert",
                                                           "is_checked",
                                                           "is_enabled",
                                                           "items",
                                                           "new",
                                                           "popup",
                                                           "prepend",
                                                           "remove",
                                                           "remove_at",
                                                           "set_accelerator",
                                                           "set_as_app_menu",
                                                           "set_as_help_menu_for_nsapp",
                                                           "set_as_window_menu",
                                                           "set_as_windows_menu_for_nsapp",
                                                           "set_checked",
                                                           "set_enabled",
                                                           "set_icon",
                                                           "set_text",
                                                           "text"};

// Matches the path module's table name for name, so every helper it runs is granted by default.
constexpr std::array<std::string_view, 8> path_default = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};

// The only resources command, granted by default.
constexpr std::array<std::string_view, 1> resources_default = {"close"};

// Every tray command is granted by default; none are held back.
constexpr std::array<std::string_view, 12> tray_default = {"get_by_id",
                                                           "new",
                                                           "remove_by_id",
                                                           "set_icon",
                                                           "set_icon_as_template",
                                                           "set_icon_with_as_template",
                                                           "set_menu",
                                                           "set_show_menu_on_left_click",
                                                           "set_temp_dir_path",
                                                           "set_title",
                                                           "set_tooltip",
                                                           "set_visible"};

// Only listing web views and reading their position and size, plus the devtools toggle, are
// granted.
constexpr std::array<std::string_view, 4> webview_default = {
    "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"};
// Every command that creates, moves, resizes, shows, hides, focuses, reparents or closes a web
// view is kept out of the default set.
constexpr std::array<std::string_view, 14> webview_other = {"clear_all_browsing_data",
                                                            "create_webview",
                                                            "create_webview_window",
                                                            "print",
                                                            "reparent",
                                                            "set_webview_auto_resize",
                                                            "set_webview_background_color",
                                                            "set_webview_focus",
                                                            "set_webview_position",
                                                            "set_webview_size",
                                                            "set_webview_zoom",
                                                            "webview_close",
                                                            "webview_hide",
                                                            "webview_show"};

// Reading window state and monitors is granted, plus internal_toggle_maximize, the single change
// allowed, which serves the title bar's double-click. The public toggle_maximize stays in
// window_other.
constexpr std::array<std::string_view, 28> window_default = {
    "activity_name",      "available_monitors", "current_monitor", "cursor_position",
    "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
    "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
    "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
    "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
    "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
    "scale_factor",       "scene_identifier",   "theme",           "title"};
// Every command that changes, creates, shows, hides or closes a window is kept out of the default
// set.
constexpr std::array<std::string_view, 50> window_other = {"center",
                                                           "close",
                                                           "create",
                                                           "destroy",
                                                           "hide",
                                                           "maximize",
                                                           "minimize",
                                                           "request_user_attention",
                                                           "set_always_on_bottom",
                                                           "set_always_on_top",
                                                           "set_background_color",
                                                           "set_badge_count",
                                                           "set_badge_label",
                                                           "set_closable",
                                                           "set_content_protected",
                                                           "set_cursor_grab",
                                                           "set_cursor_icon",
                                                           "set_cursor_position",
                                                           "set_cursor_visible",
                                                           "set_decorations",
                                                           "set_effects",
                                                           "set_enabled",
                                                           "set_focus",
                                                           "set_focusable",
                                                           "set_fullscreen",
                                                           "set_icon",
                                                           "set_ignore_cursor_events",
                                                           "set_max_size",
                                                           "set_maximizable",
                                                           "set_min_size",
                                                           "set_minimizable",
                                                           "set_overlay_icon",
                                                           "set_position",
                                                           "set_progress_bar",
                                                           "set_resizable",
                                                           "set_shadow",
                                                           "set_simple_fullscreen",
                                                           "set_size",
                                                           "set_size_constraints",
                                                           "set_skip_taskbar",
                                                           "set_theme",
                                                           "set_title",
                                                           "set_title_bar_style",
                                                           "set_visible_on_all_workspaces",
                                                           "show",
                                                           "start_dragging",
                                                           "start_resize_dragging",
                                                           "toggle_maximize",
                                                           "unmaximize",
                                                           "unminimize"};

// Granted names come first, followed by the others. Nothing is deduplicated, so a name placed in
// both lists appears twice in the result.
std::vector<std::string_view> both(names granted, names others) {
  std::vector<std::string_view> all(granted.begin(), granted.end());
  all.insert(all.end(), others.begin(), others.end());
  return all;
}

// Gives make_command_manifest the module's full command list together with the granted subset,
// then stores the manifest under the module name. others defaults to empty for modules that grant
// all their commands.
void add(permission_catalogue& catalogue, std::string module, names granted, names others = {}) {
  const auto all = both(granted, others);
  auto manifest = make_command_manifest(module, all, granted);
  catalogue.emplace(std::move(module), std::move(manifest));
}

}  // namespace

// Built afresh on every call; nothing here is cached.
permission_catalogue core_permission_manifests() {
  permission_catalogue catalogue;
  // Module keys carry the "core:" prefix, the same prefix modules::run puts before a module's name
  // when it names an unsupported command.
  add(catalogue, "core:app", app_default, app_other);
  add(catalogue, "core:event", event_default);
  add(catalogue, "core:image", image_default);
  add(catalogue, "core:menu", menu_default);
  add(catalogue, "core:path", path_default);
  add(catalogue, "core:resources", resources_default);
  add(catalogue, "core:tray", tray_default);
  add(catalogue, "core:webview", webview_default, webview_other);
  add(catalogue, "core:window", window_default, window_other);

  // "core" itself has no commands; its default set gathers the others'.
  permission_manifest core;
  // Assembled by hand with no commands of its own. Its default set lists the nine module default
  // sets by their "core:<module>:default" names.
  core.module = "core";
  core.sets["default"] = {"core:path:default",      "core:event:default", "core:window:default",
                          "core:webview:default",   "core:app:default",   "core:image:default",
                          "core:resources:default", "core:menu:default",  "core:tray:default"};
  // Stored under the bare key "core", without the prefix that the module entries carry.
  catalogue.emplace("core", std::move(core));
  return catalogue;
}

}  // namespace shell
