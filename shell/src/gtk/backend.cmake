# The GTK 4 + WebKitGTK 6.0 backend. Defines `shell`, the library an
# application links: the neutral core plus this folder's sources and the
# application builder, which makes this backend's platform.
pkg_check_modules(SHELL_GTK REQUIRED IMPORTED_TARGET gtk4 gtk4-x11 webkitgtk-6.0 x11)

add_library(shell STATIC ${shell_backend_sources} ${shell_app_builder_source})
target_include_directories(shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(shell PUBLIC shell_core PRIVATE PkgConfig::SHELL_GTK)

# WebKit's remote automation for the WebDriver test build: gtk_automation.cpp
# again, with ZUVO_WEBDRIVER. A program that links this object gets it in
# place of the stub that `shell` holds (see gtk_automation.hpp); the shipped
# program never links it.
add_library(shell_webdriver OBJECT ${CMAKE_CURRENT_LIST_DIR}/gtk_automation.cpp)
target_compile_definitions(shell_webdriver PRIVATE ZUVO_WEBDRIVER)
target_link_libraries(shell_webdriver PUBLIC shell PRIVATE PkgConfig::SHELL_GTK)
