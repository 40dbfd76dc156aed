#pragma once
// The encoded transaction list of one day, kept until the next payment. The
// desk fetches the whole list after every payment, and encoding thousands of
// rows for each fetch would cost far more than sending them.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace collections {

class ListCache {
 public:
  using Body = std::shared_ptr<const std::string>;

  /// The body kept for this day and store generation, or null.
  Body find(const std::string& date, std::uint64_t generation) const {
    std::lock_guard lock(mutex_);
    return body_ && date_ == date && generation_ == generation ? body_ : nullptr;
  }

  /// Keeps body, which must have been read at or after generation; a write
  /// racing with the read only makes the body newer than its key says.
  void keep(const std::string& date, std::uint64_t generation, Body body) {
    std::lock_guard lock(mutex_);
    date_ = date;
    generation_ = generation;
    body_ = std::move(body);
  }

 private:
  mutable std::mutex mutex_;
  std::string date_;
  std::uint64_t generation_ = 0;
  Body body_;
};

}  // namespace collections
