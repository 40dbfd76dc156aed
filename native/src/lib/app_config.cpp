// The configuration literal of Orvu ZUVO Agent.
#include "context.hpp"

namespace zuvo {

// Builds the single window's settings first, then the configuration that holds them. Its label
// "main" is the window that main_window_permissions grants to.
shell::AppConfig app_config() {
  shell::WindowSettings main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Orvu ZUVO \u2014 Agent Desktop";
  main.width = 1280.0;
  main.height = 860.0;
  main.minWidth = 1024.0;
  main.minHeight = 700.0;
  main.resizable = main.maximizable = main.minimizable = main.closable = true;
  main.fullscreen = main.maximized = false;
  main.visible = main.focus = main.focusable = true;
  main.decorations = main.shadow = true;
  main.dragDropEnabled = true;
  // With this false, zoom hotkeys stay off.
  main.zoomHotkeysEnabled = false;
  main.allowLinkPreview = true;

  shell::AppConfig config;
  config.displayName = "Orvu ZUVO Agent";
  config.appVersion = "0.1.0";
  config.bundleId = "com.quorbyte.orvu.zuvo.agent";
  config.windows = {main};
  config.devServerUrl = "http://localhost:1420/";
  config.frontendDir = "../dist";
  config.iconFiles = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                      "icons/icon.icns", "icons/icon.ico"};
  return config;
}

shell::PackageInfo package_info(const shell::AppConfig& config) {
  // A missing appVersion parses as "0.0.0". Text that fails to parse, such as "0.1", throws with
  // the parser's message.
  auto version = shell::parse_semver(config.appVersion.value_or("0.0.0"));
  if (!version) throw std::runtime_error(version.error().message);
  // Positional fields are name, version, authors, description and buildName. A missing displayName
  // becomes "zuvo-agent".
  return {config.displayName.value_or("zuvo-agent"), std::move(version).value(), "you",
          "Agent desk.", "zuvo-agent"};
}

}  // namespace zuvo
