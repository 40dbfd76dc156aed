#pragma once
// The threads that do the service's database work. Each holds at most one of
// the database's connections at a time, so the threads busy are the
// connections in use, and a job posted while every thread is busy waits for
// a connection: both are counted in the metrics.

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <functional>

#include "metrics/metrics.hpp"

namespace collections {

class DatabaseThreads {
 public:
  DatabaseThreads(std::size_t threads, Metrics& metrics);
  DatabaseThreads(const DatabaseThreads&) = delete;
  DatabaseThreads& operator=(const DatabaseThreads&) = delete;
  ~DatabaseThreads();

  /// Runs job on one of the threads, after the jobs posted before it.
  void post(std::function<void()> job);
  /// Runs what was posted, then ends the threads.
  void join();

 private:
  std::size_t threads_;
  Metrics& metrics_;
  // Jobs posted and not yet ended, running or queued.
  std::atomic<std::size_t> outstanding_{0};
  boost::asio::thread_pool pool_;
};

}  // namespace collections
