# The GTK 4 + WebKitGTK 6.0 backend. Defines `shell`, the library an
# application links: the neutral core plus this folder's sources, with the
# application builder (the one neutral file that needs a backend) moved here
# so that `shell_core` stays free of any platform library.
include(${CMAKE_CURRENT_LIST_DIR}/../embed_script.cmake)
pkg_check_modules(SHELL_GTK REQUIRED IMPORTED_TARGET gtk4 gtk4-x11 webkitgtk-6.0 x11)

zuvo_embed_script(shell_core ${CMAKE_CURRENT_LIST_DIR}/../bridge.js shell bridge_script)

get_filename_component(app_builder_source ${CMAKE_CURRENT_LIST_DIR}/../app_builder.cpp ABSOLUTE)
get_target_property(core_sources shell_core SOURCES)
list(REMOVE_ITEM core_sources ${app_builder_source})
set_property(TARGET shell_core PROPERTY SOURCES ${core_sources})

add_library(shell STATIC ${shell_backend_sources} ${app_builder_source})
target_include_directories(shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(shell PUBLIC shell_core PRIVATE PkgConfig::SHELL_GTK)
