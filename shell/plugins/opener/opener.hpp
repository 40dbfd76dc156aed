// The opener plug-in: opens addresses and reveals files with the desktop's
// default handlers, within the URL scope the application was granted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/plugin.hpp"
#include "shell/result.hpp"

namespace shell::opener {

/// How the plug-in hands work to the desktop. Each call reports its outcome
/// through `done` exactly once, on the UI thread.
struct launcher {
  using done_fn = std::function<void(result<void>)>;
  /// Opens `uri` with the desktop's default handler for its scheme.
  std::function<void(const std::string& uri, done_fn done)> open_uri;
  /// Shows the file or folder at the absolute `path` in the file manager.
  std::function<void(const std::string& path, done_fn done)> reveal;
};

/// The desktop's own launcher (GIO's default handlers; the file manager over
/// D-Bus). Never starts a program through a shell command line.
launcher desktop_launcher();

/// Construction options; the defaults are what applications normally want.
struct options {
  /// Adds the link-click script to every page.
  bool intercept_links = true;
  /// Where launches go; the desktop's launcher when empty.
  std::function<launcher()> make_launcher;
};

/// The plug-in, registered under the name "opener".
std::unique_ptr<plugin> make_plugin(options opts = {});

}  // namespace shell::opener
