// A call is answered exactly once, whatever the handler does with its responder.
#include <gtest/gtest.h>

#include <thread>

#include "shell/invocation.hpp"

namespace {

// Counts how many times the answer callback runs and keeps the last result. The callback captures
// this, so the recorder must outlive every responder it makes.
struct recorder {
  int count = 0;
  bool ok = false;
  nlohmann::json value;
  shell::responder make(std::string command) {
    return {std::move(command), [this](bool success, const nlohmann::json& v) {
              ++count;
              ok = success;
              value = v;
            }};
  }
};

// Copies share one answered state: only the first resolve or reject returns true and calls the
// callback, and later calls return false.
TEST(responder, the_first_answer_wins_across_copies) {
  recorder r;
  const shell::responder first = r.make("greet");
  const shell::responder copy = first;
  EXPECT_TRUE(copy.resolve("hi"));
  EXPECT_FALSE(first.reject("late"));
  EXPECT_FALSE(copy.resolve("again"));
  EXPECT_EQ(r.count, 1);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.value, "hi");
  EXPECT_TRUE(first.answered());
}

TEST(responder, a_call_dropped_unanswered_is_rejected_once) {
  recorder r;
  { const shell::responder dropped = r.make("greet"); }
  EXPECT_EQ(r.count, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "Command greet finished without an answer");
}

TEST(responder, racing_threads_still_answer_once) {
  recorder r;
  const shell::responder shared = r.make("race");
  std::vector<std::thread> threads;
  // Eight threads resolve the same responder at once, and exactly one of them reaches the
  // callback.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&shared, i] { shared.resolve(i); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(r.count, 1);
}

}  // namespace
