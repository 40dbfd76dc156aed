// The context is built on one named thread with exactly an 8 MiB stack, and a
// builder that throws is reported rather than taking the process down.
#include "context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

namespace {

// The builder records its stack size, thread name and whether it ran off the caller's thread into
// locals captured by reference, and the test reads them only after build_context_on_thread has
// returned its outcome.
TEST(context_thread, runs_the_builder_on_a_named_thread_with_an_8_MiB_stack) {
  std::size_t stack = 0;
  char name[16] = {};
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  const auto outcome = zuvo::build_context_on_thread([&] {
    pthread_attr_t attr;
    // pthread_getattr_np fills attr with the running thread's actual attributes, so the size read
    // next is the stack this thread really got, not a default.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
    other_thread = !pthread_equal(caller, pthread_self());
    shell::AppContext context;
    context.config.bundleId = "built";
    return context;
  });
  ASSERT_TRUE(std::holds_alternative<shell::AppContext>(outcome));
  EXPECT_EQ(std::get<shell::AppContext>(outcome).config.bundleId, "built");
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_STREQ(name, "gen-app-context");
  EXPECT_TRUE(other_thread);
}

TEST(context_thread, a_throwing_builder_is_a_panic_with_its_message) {
  // Stderr is captured around the call so the exact one-line report, which names the thread, can
  // be compared in full.
  testing::internal::CaptureStderr();
  const auto outcome =
      zuvo::build_context_on_thread([]() -> shell::AppContext { throw std::runtime_error("bad"); });
  const std::string report = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(std::holds_alternative<zuvo::context_panicked>(outcome));
  EXPECT_EQ(std::get<zuvo::context_panicked>(outcome).what, "bad");
  EXPECT_EQ(report, "thread 'gen-app-context' panicked: bad\n");
}

}  // namespace
