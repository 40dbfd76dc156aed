#pragma once
// The open connections, so that a shut-down can close those that sit idle
// between requests while those in the middle of one finish.

#include <memory>
#include <mutex>
#include <vector>

namespace collections {

class Connection {
 public:
  virtual ~Connection() = default;
  /// Closes the connection if it is waiting for a request that has not begun.
  /// May be called from any thread.
  virtual void close_if_idle() = 0;
};

class ConnectionRegistry {
 public:
  void add(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(mutex_);
    // Drop the entries of connections that have gone, so the list stays short.
    std::erase_if(connections_, [](const auto& weak) { return weak.expired(); });
    connections_.push_back(connection);
  }

  void close_idle() {
    std::vector<std::weak_ptr<Connection>> all;
    {
      std::lock_guard lock(mutex_);
      all = connections_;
    }
    for (const auto& weak : all) {
      if (auto connection = weak.lock()) connection->close_if_idle();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<Connection>> connections_;
};

}  // namespace collections
