#pragma once
// The open connections: how many there are, which of them sit idle, and room
// for a newcomer. The number of connections is capped below the process's
// open-file limit; at the cap, a newcomer is let in by closing the connection
// that has waited longest for a request, so a client holding many idle
// connections cannot lock the others out. A shut-down closes every idle one.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace collections {

class Connection {
 public:
  virtual ~Connection() = default;
  /// Closes the connection if it is waiting for a request that has not begun.
  /// May be called from any thread.
  virtual void close_if_idle() = 0;

 protected:
  /// Called by the connection on its own thread: it now waits for a request
  /// with nothing of it received (idle), or it is busy with one.
  void mark_idle(bool idle) {
    asked_to_close_.store(false, std::memory_order_relaxed);
    idle_since_.store(idle ? std::chrono::steady_clock::now().time_since_epoch().count() : 0,
                      std::memory_order_relaxed);
  }

 private:
  friend class ConnectionRegistry;
  // Read by the registry on other threads as a hint; close_if_idle() decides.
  std::atomic<std::int64_t> idle_since_{0};
  std::atomic<bool> asked_to_close_{false};
};

class ConnectionRegistry {
 public:
  /// capacity: how many connections are held before idle ones make room.
  explicit ConnectionRegistry(std::size_t capacity) : capacity_(capacity) {}

  enum class Room {
    free,     // below the capacity
    made,     // an idle connection was asked to close for the newcomer
    pending,  // connections asked to close have not gone yet: ask again shortly
    none,     // every connection is busy
  };
  /// Room for a newcomer. At capacity it asks the connection idle longest to
  /// close, and lets the newcomer in on the strength of that; an idle
  /// connection that turns busy at that moment stays, so the number may pass
  /// the capacity, by at most kEvictionSlack. Call from one thread.
  Room make_room();
  /// Registers a connection make_room() let in. Any thread.
  void add(const std::shared_ptr<Connection>& connection);
  /// Forgets a connection as it goes. Any thread.
  void remove(const Connection* connection);
  /// Closes every connection that is idle (a shut-down). Any thread.
  void close_idle();

  [[nodiscard]] std::size_t size() const;

  /// How far past the capacity a burst of newcomers may take the count.
  static constexpr std::size_t kEvictionSlack = 32;

 private:
  static void ask_to_close(Connection& connection);

  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<const Connection*, std::weak_ptr<Connection>> connections_;
};

}  // namespace collections
