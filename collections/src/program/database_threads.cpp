#include "program/database_threads.hpp"

#include <boost/asio/post.hpp>

namespace collections {

DatabaseThreads::DatabaseThreads(std::size_t threads, Metrics& metrics)
    : threads_(threads), metrics_(metrics), pool_(threads) {}

DatabaseThreads::~DatabaseThreads() { join(); }

void DatabaseThreads::post(std::function<void()> job) {
  // The pool runs jobs in the order they came: this one waits when as many
  // jobs as there are threads are ahead of it.
  if (outstanding_.fetch_add(1, std::memory_order_relaxed) >= threads_) metrics_.database_wait();
  boost::asio::post(pool_, [this, job = std::move(job)] {
    metrics_.database_connection_taken();
    struct Done {
      DatabaseThreads& threads;
      ~Done() {
        threads.outstanding_.fetch_sub(1, std::memory_order_relaxed);
        threads.metrics_.database_connection_returned();
      }
    } done{*this};
    job();
  });
}

void DatabaseThreads::join() { pool_.join(); }

}  // namespace collections
