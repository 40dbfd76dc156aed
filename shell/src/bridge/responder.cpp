#include <atomic>

#include "shell/invocation.hpp"

namespace shell {

// One answer slot shared by every copy of a responder. The atomic flag makes
// "first answer wins" hold even when two threads answer at once.
struct responder::slot {
  std::string command;
  sink deliver;
  std::atomic<bool> done{false};

  bool settle(bool ok, const nlohmann::json& value) {
    if (done.exchange(true)) return false;
    if (deliver) deliver(ok, value);
    return true;
  }

  ~slot() {
    // A handler that took the call and dropped it must not leave the page's
    // promise pending forever.
    settle(false, "Command " + command + " finished without an answer");
  }
};

responder::responder(std::string command, sink deliver) : slot_(std::make_shared<slot>()) {
  slot_->command = std::move(command);
  slot_->deliver = std::move(deliver);
}

bool responder::resolve(const nlohmann::json& value) const {
  return slot_ && slot_->settle(true, value);
}

bool responder::reject(std::string message) const {
  return slot_ && slot_->settle(false, nlohmann::json(std::move(message)));
}

bool responder::answered() const noexcept { return slot_ && slot_->done.load(); }

}  // namespace shell
