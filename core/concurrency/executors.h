#pragma once

#include <chrono>

#include "core/concurrency/task.h"

namespace vexal::v1 {

// Two private thread pools, one for work and one for timers. They start no thread before their
// first task and grow while tasks block. They close when the process exits, and drop what they
// are given afterwards. A task must not throw. Both calls throw if the system is out of resources,
// and the task then does not run.

/// Runs a task on the work pool as soon as it can.
struct pool_executor {
  void operator()(task<void()>&& work) const;
};

/// Runs a task once on the timer pool, when the system clock has advanced by `delay`. A delay
/// that reaches past the end of the calendar never passes.
struct pool_timer {
  void operator()(std::chrono::milliseconds delay, task<void()> work) const;
};

}  // namespace vexal::v1
