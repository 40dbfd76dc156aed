// WebKit's remote automation, through which WebKitGTK's WebDriver drives the
// real window in the desk's journey test.
//
// gtk_automation.cpp is built twice. In `shell_backend`, and so in the shipped
// program, it is compiled without ZUVO_WEBDRIVER: views are plain web views
// and nothing allows automation, so the program holds no automation code at
// all. The test program `zuvo-agent-webdriver` links the object library
// `shell_webdriver`, the same file compiled with ZUVO_WEBDRIVER; a linker takes
// a member out of a static library only for a symbol still undefined, so that
// object takes the place of the one in `shell_backend`. Both builds therefore define
// exactly the functions below and nothing else with external linkage.
#pragma once

#include <webkit/webkit.h>

#include "shell/package_info.hpp"

namespace shell::gtk {

/// Creates a window's web view with `manager`. In the WebDriver build the view
/// is marked as driven by automation, which WebKit only allows at construction.
/// Main thread only.
WebKitWebView* new_web_view(WebKitUserContentManager* manager);

/// In the WebDriver build, lets WebKit's automation start sessions on the
/// default web context, named after `package` (which must outlive the event
/// loop), and hands each session the window's web view; does nothing
/// otherwise. Main thread only, before the event loop runs.
void allow_automation(const PackageInfo& package);

}  // namespace shell::gtk
