/*
 * Tests that the database thread pool reports its in-use connection gauge and its wait counter
 * through the metrics registry. Each test posts jobs, watches the metrics while the jobs run or
 * block, and then joins the pool before the final checks so that every job has finished.
 */
#include "program/database_threads.hpp"

#include <gtest/gtest.h>
#include <prometheus/registry.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace collections {
namespace {

// Reads the first sample of the named family, taking the gauge value for a gauge and the counter
// value otherwise. A missing family records a non-fatal failure and returns -1, so the caller's
// comparison fails as well.
double value_of(Metrics& metrics, const std::string& name) {
  for (const auto& family : metrics.registry()->Collect()) {
    if (family.name != name || family.metric.empty()) continue;
    const auto& metric = family.metric.front();
    return family.type == prometheus::MetricType::Gauge ? metric.gauge.value : metric.counter.value;
  }
  ADD_FAILURE() << "no metric " << name;
  return -1;
}

double in_use(Metrics& metrics) { return value_of(metrics, "zuvo_db_connections_in_use"); }
double waits(Metrics& metrics) { return value_of(metrics, "zuvo_db_connection_waits_total"); }

// Polls until cond holds or five seconds pass.
template <typename Cond>
bool eventually(Cond cond) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(DatabaseThreads, CountsTheConnectionsInUseAndTheJobsThatWaitForOne) {
  Metrics metrics;
  DatabaseThreads threads(2, metrics);
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> ran{0};
  const auto blocked = [&] {
    released.wait();
    ++ran;
  };

  threads.post(blocked);
  threads.post(blocked);
  ASSERT_TRUE(eventually([&] { return in_use(metrics) == 2; }));
  EXPECT_EQ(waits(metrics), 0) << "a job that found a free thread did not wait";

  // Both threads are busy, so each of these three posts counts as a wait straight away. The check
  // right after them does not poll, so post itself must bump the counter.
  for (int i = 0; i < 3; ++i) threads.post(blocked);
  EXPECT_EQ(waits(metrics), 3);
  EXPECT_EQ(in_use(metrics), 2) << "the queued jobs hold no connection";

  release.set_value();
  threads.join();
  EXPECT_EQ(ran, 5);
  EXPECT_EQ(in_use(metrics), 0);
  EXPECT_EQ(waits(metrics), 3);
}

TEST(DatabaseThreads, AJobPostedAfterTheOthersEndedDoesNotWait) {
  Metrics metrics;
  DatabaseThreads threads(1, metrics);
  std::atomic<int> ran{0};
  threads.post([&] { ++ran; });
  // Waiting for the gauge to drop back to 0 makes sure the first job has given its connection
  // back, so the second post finds a free thread.
  ASSERT_TRUE(eventually([&] { return ran == 1 && in_use(metrics) == 0; }));
  threads.post([&] { ++ran; });
  threads.join();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(waits(metrics), 0);
}

}  // namespace
}  // namespace collections
