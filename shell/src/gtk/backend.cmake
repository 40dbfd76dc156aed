# The GTK 4 + WebKitGTK 6.0 backend: `shell_backend`, this folder's sources
# implementing the core's platform interface (src/core/platform.hpp), and
# `shell`, the library an application links: the application builder on top
# of the modules and this backend.
pkg_check_modules(SHELL_GTK REQUIRED IMPORTED_TARGET gtk4 gtk4-x11 webkitgtk-6.0 x11)

file(GLOB shell_backend_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(shell_backend STATIC ${shell_backend_sources})
target_include_directories(shell_backend PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
target_link_libraries(shell_backend PUBLIC shell_runtime PRIVATE PkgConfig::SHELL_GTK)

add_library(shell STATIC ${CMAKE_CURRENT_LIST_DIR}/../app/app_builder.cpp)
target_include_directories(shell PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../../include/app
                           PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
target_link_libraries(shell PUBLIC shell_modules shell_backend)

# WebKit's remote automation for the WebDriver test build: gtk_automation.cpp
# again, with ZUVO_WEBDRIVER. A program that links this object gets it in
# place of the stub that `shell_backend` holds (see gtk_automation.hpp); the
# shipped program never links it.
add_library(shell_webdriver OBJECT ${CMAKE_CURRENT_LIST_DIR}/gtk_automation.cpp)
target_compile_definitions(shell_webdriver PRIVATE ZUVO_WEBDRIVER)
target_include_directories(shell_webdriver PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
target_link_libraries(shell_webdriver PUBLIC shell PRIVATE PkgConfig::SHELL_GTK)
