#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "core/concurrency/task.h"
#include "core/utils/mutex.h"

namespace vexal::v1::detail {

/// A line of tasks: each begins only when the one enqueued before it has ended. Thread-safe.
///
/// Must be owned by a `std::shared_ptr`: it keeps itself alive until its last task has run. Each
/// task is a turn of its own on the executor, so a long queue never monopolises a thread.
class serial_instance_t : public std::enable_shared_from_this<serial_instance_t> {
 public:
  using executor_t = std::function<void(task<void()>&&)>;

  explicit serial_instance_t(executor_t executor);

  /// `work` must not throw. If the executor does, its exception reaches the caller, and `work`
  /// stays queued until a later call succeeds.
  void enqueue(task<void()> work);

 private:
  void requestTurn();
  void resume();

  const executor_t executor_;

  velmora::Mutex mutex_;
  std::deque<task<void()>> queue_;  // Guarded by mutex_.
  bool running_ = false;            // Guarded by mutex_. A turn is with the executor or under way.
};

}  // namespace vexal::v1::detail
