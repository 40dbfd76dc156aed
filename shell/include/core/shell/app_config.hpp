// The configuration compiled into an application: its identity, its windows
// and how its pages are served and guarded. Built once, handed to the shell by
// move inside `AppContext`, never changed afterwards.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace shell {

/// Light or dark appearance.
enum class theme { light, dark };

/// How the title bar is drawn; only the platform's ordinary bar exists on GTK.
enum class title_bar_style { visible, transparent, overlay };

/// One window created by the shell. Member names follow the keys of the
/// window section of the configuration; sizes are logical pixels.
struct WindowSettings {
  std::string label = "main";
  std::string url = "index.html";  ///< a path inside the embedded files
  std::string title;
  double width = 800.0;
  double height = 600.0;
  std::optional<double> minWidth, minHeight, maxWidth, maxHeight;
  std::optional<double> x, y;
  bool center = false;
  bool create = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<shell::theme> theme;  ///< unset: follow the system
  title_bar_style titleBarStyle = title_bar_style::visible;
  bool hiddenTitle = false;
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool zoomHotkeysEnabled = false;
  std::optional<bool> devtools;  ///< unset: the shell's default (off in release builds)
  std::optional<std::string> backgroundColor;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  bool incognito = false;
};

/// How pages are served and guarded.
struct SecuritySettings {
  std::optional<std::string> contentSecurityPolicy;          ///< none: no CSP header, no nonce
  std::optional<std::string> devContentSecurityPolicy;       ///< the same for development builds
  std::vector<std::pair<std::string, std::string>> headers;  ///< extra response headers
  bool freezePrototype = false;
  bool isolation = false;             ///< off: pages call the bridge directly
  bool assetProtocolEnabled = false;  ///< local-file URL access
  std::vector<std::string> assetProtocolScope;
  std::vector<std::string> capabilities;  ///< empty: the built-in set is the whole grant
  bool withGlobalApi = false;             ///< off: no global object of the shell's API in pages
  bool macOSPrivateApi = false;
};

/// The application's configuration record.
struct AppConfig {
  std::optional<std::string> displayName;
  std::optional<std::string> appVersion;
  std::string bundleId;
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  std::optional<std::string> devServerUrl;  ///< build setting; never read by the running program
  std::optional<std::string> frontendDir;   ///< build setting: the folder the embedder read
  std::vector<std::string> iconFiles;       ///< packaging icons, relative to the native sources
  std::map<std::string, nlohmann::json> pluginSettings;
};

}  // namespace shell
