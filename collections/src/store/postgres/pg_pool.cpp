/*
 * Hands out connections under one mutex: a lease reuses an idle one or connects outside the lock,
 * and for a second after a connect failure every lease that finds no idle connection rethrows that
 * failure at once; give_back keeps healthy connections up to capacity and empties the idle list
 * when one comes back broken.
 */
#include "store/postgres/pg_pool.hpp"

namespace collections {
namespace {

// How long a failed connection attempt answers for the ones that follow it.
constexpr std::chrono::seconds kFailureHold{1};

}  // namespace

PgPool::PgPool(PgSettings settings, std::size_t capacity)
    : settings_(std::move(settings)), capacity_(capacity) {}

PgPool::Lease PgPool::lease() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return {*this, std::move(connection), true};
    }
    if (failed_at_ && std::chrono::steady_clock::now() - *failed_at_ < kFailureHold) {
      throw PgError(PgError::Kind::unavailable, "", true, failure_);
    }
  }
  try {
    // Connecting outside the mutex keeps other leases and give_backs from waiting out a connect
    // timeout.
    auto connection = std::make_unique<PgConnection>(settings_);
    std::lock_guard lock(mutex_);
    failed_at_.reset();
    return {*this, std::move(connection), false};
  } catch (const PgError& e) {
    std::lock_guard lock(mutex_);
    failed_at_ = std::chrono::steady_clock::now();
    failure_ = e.what();
    throw;
  }
}

void PgPool::give_back(std::unique_ptr<PgConnection> connection) {
  if (!connection) return;
  std::lock_guard lock(mutex_);
  if (connection->broken()) {
    idle_.clear();
    return;
  }
  // Past capacity the connection is not kept and is destroyed here.
  if (idle_.size() < capacity_) idle_.push_back(std::move(connection));
}

}  // namespace collections
