// The least a WebKitGTK 6.0 program does to show a page: one GtkWindow of
// 1280×860 holding one WebKitWebView, the page's files answered from memory
// through a custom scheme, nothing else. The floors of the benches are built
// on it, so each compares the desk with a bare window under the same rules.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "shell/embedded_assets.hpp"

namespace bare_webview {

/// What one bare program shows.
struct page {
  const shell::EmbeddedAssetTable* assets = nullptr;  ///< must outlive the run
  std::string start_path = "/index.html";             ///< also served for any unknown path
  /// Called once with the view's content manager before the page loads:
  /// where a floor registers its script message handlers.
  std::function<void(WebKitUserContentManager*)> prepare;
};

/// Runs the GTK application showing `shown` at floor://localhost and returns
/// its exit status when the window closes.
int run(page shown);

}  // namespace bare_webview
