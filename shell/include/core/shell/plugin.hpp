// The plug-in interface: a named module whose commands pages call as
// "plugin:<name>|<command>" and which may add scripts to every page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/invocation.hpp"

namespace shell {

class runtime;

/// A plug-in registered with the application builder. The shell owns it and
/// calls it on the UI thread only.
class plugin {
 public:
  virtual ~plugin() = default;

  /// The registered name: the module part of its command keys ("opener").
  [[nodiscard]] virtual std::string_view name() const = 0;
  /// Scripts added to every page the windows load, before the page's own scripts.
  [[nodiscard]] virtual std::vector<std::string> page_scripts() const { return {}; }
  /// Called once, after the runtime exists and before any window is created.
  virtual void setup(runtime& /*rt*/) {}
  /// Runs `command` (the part after "|"), which already passed the permission
  /// check. Returns false, answering nothing, for a command it does not have.
  virtual bool handle(std::string_view command, Invocation& call, runtime& rt) = 0;
};

}  // namespace shell
