/*
 * Keeps the open connections keyed by address, holding weak references so an entry does not keep
 * its connection alive. At the capacity, make_room() asks the longest-idle connection to close;
 * close_idle() asks every idle one.
 */
#include "connection_registry.hpp"

#include <vector>

namespace collections {

// True below the capacity. False at capacity plus kEvictionSlack, or when no connection is idle.
// Otherwise it picks the smallest non-zero idle_since_ not already asked to close: with idle times
// 5, 3 and 9 it takes 3.
bool ConnectionRegistry::make_room() {
  std::shared_ptr<Connection> longest_idle;
  {
    std::lock_guard lock(mutex_);
    if (connections_.size() < capacity_) return true;
    if (connections_.size() >= capacity_ + kEvictionSlack) return false;
    std::int64_t oldest = 0;
    for (const auto& [raw, weak] : connections_) {
      const auto since = raw->idle_since_.load(std::memory_order_relaxed);
      if (since == 0 || raw->asked_to_close_.load(std::memory_order_relaxed)) continue;
      if (oldest != 0 && since >= oldest) continue;
      if (auto connection = weak.lock()) {
        oldest = since;
        longest_idle = std::move(connection);
      }
    }
  }
  // The close is asked for only after mutex_ is released, so close_if_idle() never runs under the
  // registry's lock.
  if (!longest_idle) return false;
  longest_idle->asked_to_close_.store(true, std::memory_order_relaxed);
  longest_idle->close_if_idle();
  return true;
}

void ConnectionRegistry::add(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mutex_);
  connections_.emplace(connection.get(), connection);
}

void ConnectionRegistry::remove(const Connection* connection) {
  std::lock_guard lock(mutex_);
  connections_.erase(connection);
}

// Copies strong references under the lock, then calls out without it; each copy keeps its
// connection alive through the call.
void ConnectionRegistry::close_idle() {
  std::vector<std::shared_ptr<Connection>> all;
  {
    std::lock_guard lock(mutex_);
    all.reserve(connections_.size());
    for (const auto& [raw, weak] : connections_) {
      if (auto connection = weak.lock()) all.push_back(std::move(connection));
    }
  }
  for (const auto& connection : all) connection->close_if_idle();
}

std::size_t ConnectionRegistry::size() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

}  // namespace collections
