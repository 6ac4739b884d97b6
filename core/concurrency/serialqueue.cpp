/*
 * Runs queued tasks in order, one for each turn on the executor. `running_` admits a single turn
 * at a time, and each turn requests the next while tasks remain.
 */
#include "core/concurrency/serialqueue.h"

#include <utility>

namespace vexal::v1::detail {

serial_instance_t::serial_instance_t(executor_t executor) : executor_(std::move(executor)) {}

void serial_instance_t::enqueue(task<void()> work) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    // The turn already under way will find this task in the queue.
    if (std::exchange(running_, true)) return;
  }
  try {
    requestTurn();
  } catch (...) {
    const std::lock_guard lock(mutex_);
    running_ = false;
    throw;
  }
}

void serial_instance_t::requestTurn() {
  // The captured pointer keeps the queue alive until the turn has run.
  executor_([self = shared_from_this()] { self->resume(); });
}

void serial_instance_t::resume() {
  for (;;) {
    std::unique_lock lock(mutex_);
    // Never empty here, since a turn is only requested while a task is queued.
    task<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();

    work();

    lock.lock();
    // Decided under the lock, so a concurrent `enqueue` either is seen here or requests a turn
    // itself.
    running_ = !queue_.empty();
    const bool more = running_;
    lock.unlock();
    if (!more) return;

    try {
      requestTurn();
      return;
    } catch (...) {
      // The executor is out of resources and there is nobody to tell: this thread carries on.
    }
  }
}

}  // namespace vexal::v1::detail
