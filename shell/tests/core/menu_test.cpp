/*
 * Tests shell::default_menu, which builds the menu bar from the application's about metadata. The
 * bar has six submenus in a fixed order, each holding standard role items. Labels carry the
 * application name, only the About item carries the metadata, and no accelerator is used twice.
 */
#include "shell/menu.hpp"

#include <gtest/gtest.h>

namespace {

using role = shell::menu_role;

std::vector<role> roles(const shell::submenu& menu) {
  std::vector<role> out;
  for (const auto& item : menu.items) out.push_back(item.role);
  return out;
}

TEST(DefaultMenu, hasSixSubmenusInMenuBarOrderWithTheStandardItems) {
  const auto bar = shell::default_menu({"Orvu ZUVO Agent", "0.1.0", std::nullopt, std::nullopt});
  ASSERT_EQ(bar.submenus.size(), 6U);
  const std::vector<std::pair<std::string, std::vector<role>>> expected = {
      {"Orvu ZUVO Agent",
       {role::about, role::separator, role::services, role::separator, role::hide,
        role::hide_others, role::separator, role::quit}},
      {"File", {role::close_window}},
      {"Edit",
       {role::undo, role::redo, role::separator, role::cut, role::copy, role::paste,
        role::select_all}},
      {"View", {role::fullscreen}},
      {"Window", {role::minimize, role::maximize, role::separator, role::close_window}},
      {"Help", {}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(bar.submenus[i].title, expected[i].first);
    EXPECT_EQ(roles(bar.submenus[i]), expected[i].second) << expected[i].first;
    // Only Window is flagged as the window menu, and only Help as the help menu.
    EXPECT_EQ(bar.submenus[i].window_menu, expected[i].first == "Window");
    EXPECT_EQ(bar.submenus[i].help_menu, expected[i].first == "Help");
  }
}

TEST(DefaultMenu, labelsNameTheApplicationAndAboutCarriesItsMetadata) {
  const shell::about_metadata about{"Orvu ZUVO Agent", "0.1.0", "© Orvu", "Orvu Community Bank"};
  const auto bar = shell::default_menu(about);
  // Indexes 0, 4 and 7 are the About, Hide and Quit positions in the application submenu's
  // expected role list.
  const auto& app = bar.submenus[0].items;
  EXPECT_EQ(app[0].label, "About Orvu ZUVO Agent");
  ASSERT_TRUE(app[0].about.has_value());
  EXPECT_EQ(*app[0].about, about);
  EXPECT_EQ(app[4].label, "Hide Orvu ZUVO Agent");
  EXPECT_EQ(app[7].label, "Quit Orvu ZUVO Agent");
  EXPECT_EQ(app[7].accelerator, "CmdOrCtrl+Q");
  for (const auto& menu : bar.submenus) {
    for (const auto& item : menu.items) {
      // Only separators have empty labels, and only the About item has metadata.
      EXPECT_EQ(item.label.empty(), item.role == role::separator) << menu.title;
      EXPECT_EQ(item.about.has_value(), item.role == role::about) << item.label;
    }
  }
  const auto without =
      shell::default_menu({"Orvu ZUVO Agent", "0.1.0", std::nullopt, std::nullopt});
  EXPECT_FALSE(without.submenus[0].items[0].about->copyright.has_value());
  EXPECT_FALSE(without.submenus[0].items[0].about->publisher.has_value());
}

TEST(DefaultMenu, noShortcutHasTwoOwners) {
  const auto bar = shell::default_menu({"App", "1", std::nullopt, std::nullopt});
  std::vector<std::string> seen;
  for (const auto& menu : bar.submenus) {
    for (const auto& item : menu.items) {
      if (item.accelerator.empty()) continue;
      // An empty accelerator means no shortcut; every non-empty one may appear only once across
      // all submenus.
      EXPECT_EQ(std::count(seen.begin(), seen.end(), item.accelerator), 0) << item.accelerator;
      seen.push_back(item.accelerator);
    }
  }
}

}  // namespace
