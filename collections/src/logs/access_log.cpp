/*
 * Gathers access-log lines in one string under one mutex and writes them from a background thread.
 * record appends without writing; the flusher writes every 200 ms, or sooner once more than 1 MiB
 * is pending. note writes at once on the caller's thread, and the destructor sets stopping_ and
 * joins the flusher, whose last pass writes what remains.
 */
#include "logs/access_log.hpp"

#include "logs/log_text.hpp"
#include "records/clock.hpp"

namespace collections {
namespace {

// Flush often enough for someone watching the log, rarely enough to batch.
constexpr auto kFlushEvery = std::chrono::milliseconds(200);
// A burst bigger than this is written at once rather than held.
constexpr std::size_t kMaxPending = 1 << 20;

}  // namespace

AccessLog::AccessLog(std::FILE* out) : out_(out), flusher_([this] { flush_loop(); }) {}

AccessLog::~AccessLog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  flusher_.join();
}

void AccessLog::record(std::string_view method, std::string_view target, unsigned status,
                       std::chrono::steady_clock::duration took) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  char figures[64];
  // A took of 1234567 ns is 1234 µs, printed as "1.234ms"; the remainder is zero-padded to three
  // digits.
  std::snprintf(figures, sizeof figures, " %u %lld.%03lldms\n", status,
                static_cast<long long>(micros / 1000), static_cast<long long>(micros % 1000));
  std::string line = iso8601(now_millis());
  line.append(" ").append(method).append(" ").append(loggable_path(target)).append(figures);
  std::lock_guard lock(mutex_);
  pending_ += line;
  if (pending_.size() > kMaxPending) wake_.notify_one();
}

void AccessLog::note(std::string_view line) {
  std::unique_lock lock(mutex_);
  pending_.append(line).append("\n");
  write_pending(lock);
}

void AccessLog::flush_loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, kFlushEvery);
    write_pending(lock);
  }
  write_pending(lock);
}

void AccessLog::write_pending(std::unique_lock<std::mutex>& lock) {
  if (pending_.empty()) return;
  std::string batch;
  batch.swap(pending_);
  // The lock is dropped for the write, so record calls wait on no I/O; pending_ was swapped out,
  // so they append to a fresh buffer.
  lock.unlock();
  std::fwrite(batch.data(), 1, batch.size(), out_);
  std::fflush(out_);
  lock.lock();
}

}  // namespace collections
