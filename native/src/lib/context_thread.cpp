/*
 * Runs a context builder on its own pthread with a fixed stack and a set name. Whatever the
 * builder returns or throws becomes a context_outcome. The caller blocks in pthread_join, so the
 * job on its stack outlives the thread.
 */
#include "context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

namespace zuvo {
namespace {

struct job {
  // Points at the caller's function, which stays valid while join waits.
  const std::function<shell::AppContext()>* build;
  std::optional<context_outcome> outcome;
};

void* thread_main(void* data) {
  auto* work = static_cast<job*>(data);
  pthread_setname_np(pthread_self(), context_thread_name);
  try {
    // Every path through this function emplaces outcome, so it is always set after join.
    work->outcome.emplace((*work->build)());
  } catch (const std::exception& e) {
    // The panic's own report, from the thread that panicked.
    std::fprintf(stderr, "thread '%s' panicked: %s\n", context_thread_name, e.what());
    work->outcome.emplace(context_panicked{e.what()});
  } catch (...) {
    std::fprintf(stderr, "thread '%s' panicked: unknown exception\n", context_thread_name);
    work->outcome.emplace(context_panicked{"unknown exception"});
  }
  return nullptr;
}

}  // namespace

context_outcome build_context_on_thread(const std::function<shell::AppContext()>& build) {
  pthread_attr_t attr;
  if (const int err = pthread_attr_init(&attr); err != 0) {
    return thread_start_failed{std::strerror(err)};
  }
  job work{&build, std::nullopt};
  pthread_t thread{};
  int err = pthread_attr_setstacksize(&attr, context_stack_size);
  // If setting the stack size fails, create is skipped, and err keeps the first failure.
  if (err == 0) err = pthread_create(&thread, &attr, thread_main, &work);
  // Destroying the attributes after create leaves the running thread unaffected.
  pthread_attr_destroy(&attr);
  if (err != 0) return thread_start_failed{std::strerror(err)};
  pthread_join(thread, nullptr);
  // Moved out: the job dies with this frame.
  return std::move(*work.outcome);
}

}  // namespace zuvo
