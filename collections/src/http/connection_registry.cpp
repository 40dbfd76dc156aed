/*
 * Tracks connections by address with weak references and decides whether a newcomer fits.
 * make_room() reads each connection's idle_since_ and asked_to_close_ under mutex_ and picks one
 * to close. It asks that connection only after the lock is released. close_idle() asks every
 * connection in the same way at shut-down.
 */
#include "http/connection_registry.hpp"

#include <vector>

namespace collections {

// With capacity 100 and slack 32: 100 held with one idle gives made; 132 held with one idle gives
// pending, so the newcomer waits for it to go; none idle but one already asked gives pending;
// otherwise none.
ConnectionRegistry::Room ConnectionRegistry::make_room() {
  std::shared_ptr<Connection> longest_idle;
  bool closing = false;  // some connection asked to close is still here
  bool no_files_to_spare = false;
  {
    std::lock_guard lock(mutex_);
    if (connections_.size() < capacity_) return Room::free;
    no_files_to_spare = connections_.size() >= capacity_ + kEvictionSlack;
    std::int64_t oldest = 0;
    for (const auto& [raw, weak] : connections_) {
      if (raw->asked_to_close_.load(std::memory_order_relaxed)) {
        closing = true;
        continue;
      }
      const auto since = raw->idle_since_.load(std::memory_order_relaxed);
      if (since == 0 || (oldest != 0 && since >= oldest)) continue;
      if (auto connection = weak.lock()) {
        oldest = since;
        longest_idle = std::move(connection);
      }
    }
  }
  if (longest_idle) ask_to_close(*longest_idle);
  // Past the slack the newcomer waits until the closing is done.
  if (longest_idle) return no_files_to_spare ? Room::pending : Room::made;
  return closing ? Room::pending : Room::none;
}

// The flag is set before the call so make_room() skips this connection until mark_idle() clears
// it.
void ConnectionRegistry::ask_to_close(Connection& connection) {
  connection.asked_to_close_.store(true, std::memory_order_relaxed);
  connection.close_if_idle();
}

void ConnectionRegistry::add(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mutex_);
  connections_.emplace(connection.get(), connection);
}

void ConnectionRegistry::remove(const Connection* connection) {
  std::lock_guard lock(mutex_);
  connections_.erase(connection);
}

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
