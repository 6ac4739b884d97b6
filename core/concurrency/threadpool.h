#pragma once

#include <chrono>
#include <memory>

#include "core/concurrency/task.h"

namespace vexal::v1::detail {

/// A private thread pool of the platform. Thread-safe, and never destroyed once it has had a task.
class pool_environment {
 public:
  using time_point = std::chrono::sys_time<std::chrono::milliseconds>;

  static std::unique_ptr<pool_environment> create();

  virtual ~pool_environment() = default;

  virtual void run(task<void()> work) = 0;
  virtual void runAt(time_point due, task<void()> work) = 0;

  /// Waits for the tasks that are due. The others never run, nor does any that is given later.
  virtual void close() = 0;
};

}  // namespace vexal::v1::detail
