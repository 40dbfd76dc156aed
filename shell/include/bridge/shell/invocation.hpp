// One call of a native command from a page, and the one-shot channel that answers it.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/payload.hpp"
#include "shell/permissions.hpp"

namespace shell {

/// Answers one call exactly once. Copies share one answer slot: the first
/// resolve/reject wins and later ones are ignored (and say so by returning
/// false). When the last copy goes away unanswered, the call is rejected with
/// "Command {name} finished without an answer", so no page promise is left
/// hanging. Safe to use from any thread; the sink it was made with decides
/// where the answer is delivered.
class responder {
 public:
  /// Receives the one answer: success with a JSON value, or failure with a JSON
  /// value (here always a string).
  using sink = std::function<void(bool ok, const nlohmann::json& value)>;

  responder() = default;  ///< answers nowhere; for tests and placeholders
  responder(std::string command, sink deliver);

  // Whether this answer was the one delivered; most callers need not know,
  // since answering a call again is harmless.
  bool resolve(const nlohmann::json& value) const;  // NOLINT(modernize-use-nodiscard)
  bool reject(std::string message) const;           // NOLINT(modernize-use-nodiscard)
  [[nodiscard]] bool answered() const noexcept;

 private:
  struct slot;
  std::shared_ptr<slot> slot_;
};

/// The window and web view a call came from, as the shell knows them.
struct calling_window {
  std::string label;    ///< the window's label ("main")
  std::string webview;  ///< the web view's label
  std::string origin;   ///< the origin of the document that called, as the engine knows it
  bool local = false;   ///< whether `origin` is the shell's own
};

/// One call of a command: its name (compared byte for byte), its arguments, the
/// responder, and where it came from with the grants that let it through
/// (empty for the application's own commands).
struct Invocation {
  std::string command;
  payload args;
  responder respond;
  calling_window window;
  std::vector<grant> grants;
};

/// The application's command handler: takes the call over and returns true when
/// the command is its own (it has then answered), false when it is not (it has
/// answered nothing; the shell answers "Command {name} not found").
using CommandHandler = std::function<bool(Invocation)>;

}  // namespace shell
