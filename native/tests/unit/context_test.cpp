// The generated context: configuration literal, package information, default
// icon and the main window's permission set.
#include "context.hpp"

#include <gtest/gtest.h>

#include "shell/permission_authority.hpp"
#include "shell/url_glob.hpp"

namespace {

// Checks every window field. The fields app_config never sets keep their defaults.
TEST(app_config, carries_the_desk_identity_and_its_one_window) {
  const shell::AppConfig config = zuvo::app_config();
  EXPECT_EQ(config.displayName, "Orvu ZUVO Agent");
  EXPECT_EQ(config.appVersion, "0.1.0");
  EXPECT_EQ(config.bundleId, "com.quorbyte.orvu.zuvo.agent");
  ASSERT_EQ(config.windows.size(), 1u);
  const shell::WindowSettings& w = config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Orvu ZUVO \u2014 Agent Desktop");
  EXPECT_EQ(w.title.size(), 27u);  // 25 characters; the dash is 3 bytes
  EXPECT_EQ(w.width, 1280.0);
  EXPECT_EQ(w.height, 860.0);
  EXPECT_EQ(w.minWidth, 1024.0);
  EXPECT_EQ(w.minHeight, 700.0);
  // The literal sets no maximum size and no position.
  EXPECT_FALSE(w.maxWidth || w.maxHeight || w.x || w.y);
  // app_config never sets create, so this checks its default.
  EXPECT_TRUE(w.create && w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.visible && w.focus && w.decorations && w.dragDropEnabled);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.zoomHotkeysEnabled || w.alwaysOnTop);
  // The literal sets no security fields and no plugin settings.
  EXPECT_FALSE(config.security.contentSecurityPolicy);
  EXPECT_FALSE(config.security.withGlobalApi);
  EXPECT_TRUE(config.security.headers.empty());
  EXPECT_EQ(config.iconFiles, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                        "icons/128x128@2x.png", "icons/icon.icns",
                                                        "icons/icon.ico"}));
  EXPECT_TRUE(config.pluginSettings.empty());
}

TEST(package_info, comes_from_the_configuration) {
  const shell::PackageInfo info = zuvo::package_info(zuvo::app_config());
  EXPECT_EQ(info.name, "Orvu ZUVO Agent");
  // "0.1.0" parses to 0, 1, 0 with both text parts empty.
  EXPECT_EQ(info.version, (shell::semver{0, 1, 0, "", ""}));
  EXPECT_EQ(info.authors, "you");
  // Only the length of "Agent desk." is checked.
  EXPECT_EQ(info.description.size(), 11u);
  EXPECT_EQ(info.buildName, "zuvo-agent");
}

TEST(package_info, a_version_that_does_not_parse_throws) {
  shell::AppConfig config = zuvo::app_config();
  // "0.1" has no patch number, so parse_semver fails and package_info throws.
  config.appVersion = "0.1";
  EXPECT_THROW(zuvo::package_info(config), std::exception);
}

TEST(default_icon, is_a_white_bank_on_a_blue_rounded_square) {
  const shell::Icon icon = zuvo::default_window_icon();
  ASSERT_TRUE(icon.valid());
  // 32 × 32 pixels × 4 bytes = 4096.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  const auto pixel = [&](int x, int y) {
    const auto* p = &icon.rgba[(y * 32 + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  using px = std::array<int, 4>;
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
    // At (0,0), in_rounded_square clamps to centre (6,6). The squared distance is 72, more than
    // 36, so the pixel stays transparent.
    EXPECT_EQ(pixel(x, y)[3], 0) << x << "," << y;  // transparent corners
  }
  EXPECT_EQ(pixel(2, 16), (px{0x25, 0x63, 0xeb, 0xff}));   // blue field
  // At y = 7 the pediment's half-width is 1 + 7.5/6 = 2.25. x + 0.5 = 15.5 lies within
  // 13.75..18.25.
  EXPECT_EQ(pixel(15, 7), (px{0xff, 0xff, 0xff, 0xff}));   // pediment
  EXPECT_EQ(pixel(8, 18), (px{0xff, 0xff, 0xff, 0xff}));   // first column
  // x = 10 falls between the column pairs 8–9 and 12–13.
  EXPECT_EQ(pixel(10, 18), (px{0x25, 0x63, 0xeb, 0xff}));  // between columns
  // The base rows 22–23 span x = 7..24.
  EXPECT_EQ(pixel(16, 23), (px{0xff, 0xff, 0xff, 0xff}));  // base
  // The column pairs 8↔23, 9↔22, 12↔19 and 13↔18 mirror each other, as do the corner clamps 6 and
  // 25.
  for (int y = 0; y < 32; ++y) {                           // symmetric about the vertical axis
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(x, y), pixel(31 - x, y)) << x << "," << y;
  }
}

TEST(main_window_permissions, grant_the_94_default_keys_to_local_pages_of_main) {
  const auto catalogue = zuvo::permission_catalogue();
  // The core manifests plus the opener make 11 modules. Only the two default sets are granted, and
  // they resolve to 94 keys.
  EXPECT_EQ(catalogue.size(), 11u);
  EXPECT_EQ(shell::permission_count(catalogue), 333u);
  const auto resolved = zuvo::main_window_permissions(catalogue);
  EXPECT_EQ(resolved.allowed.size(), 94u);
  EXPECT_TRUE(resolved.denied.empty());
  EXPECT_TRUE(resolved.command_scopes.empty());
  // One capability gives each key exactly one grant: local pages, window "main", no webview list.
  for (const auto& [key, grants] : resolved.allowed) {
    ASSERT_EQ(grants.size(), 1u) << key;
    EXPECT_EQ(grants[0].context, shell::execution_context::local);
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(grants[0].webviews.empty());
  }
  ASSERT_TRUE(resolved.global_scopes.contains("opener"));
  const auto& scope = resolved.global_scopes.at("opener");
  for (const char* url :
       {"https://bank.example/x", "http://127.0.0.1:8787/", "mailto:a@b.c", "tel:+233200000000"}) {
    EXPECT_TRUE(shell::url_in_scope(scope, url)) << url;
  }
  // These are rejected, including the upper-case scheme "HTTPS".
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/", "HTTPS://x"}) {
    EXPECT_FALSE(shell::url_in_scope(scope, url)) << url;
  }
}

TEST(main_window_permissions, give_other_windows_and_remote_pages_nothing) {
  const auto catalogue = zuvo::permission_catalogue();
  const shell::permission_authority authority(catalogue, zuvo::main_window_permissions(catalogue));
  // The call is denied once the window and webview labels become "main2", or when the last flag is
  // false, which the test name ties to remote pages.
  EXPECT_TRUE(authority.check("plugin:window|title", {"main", "main", true}).ok());
  EXPECT_FALSE(authority.check("plugin:window|title", {"main2", "main2", true}).ok());
  EXPECT_FALSE(authority.check("plugin:window|title", {"main", "main", false}).ok());
}

}  // namespace
