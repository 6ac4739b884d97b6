#pragma once

#include <chrono>
#include <concepts>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include "core/concurrency/serialqueue.h"
#include "core/concurrency/task.h"
#include "core/utils/asynchelper.h"

namespace velmora {

/// Runs one component's background work on the thread pools. Thread-safe; running when built.
///
/// Once `stop` has returned no task is running, and none that was scheduled before it ever will,
/// even after a new `start`. So tasks may capture their owner by plain pointer, provided that the
/// owner stops the engine before it destroys what they use. What a task throws is logged and
/// dropped.
class TaskEngine {
 public:
  enum class Form {
    Plain,   ///< Takes delayed tasks only.
    Serial,  ///< Takes immediate tasks too.
  };

  using Task = vexal::v1::task<void()>;

  explicit TaskEngine(Form form);
  ~TaskEngine();

  TaskEngine(const TaskEngine&) = delete;
  TaskEngine& operator=(const TaskEngine&) = delete;

  /// Takes tasks again after a `stop`. Does nothing on a running engine.
  void start();

  /// Drops the waiting tasks and blocks until the running ones have returned. Never call it from
  /// a task of this engine, or with a lock that one needs. Does nothing on a stopped engine.
  void stop();

  /// Runs `task` after the immediate tasks scheduled before it, and never beside one. Dropped if
  /// the engine is stopped or the process is exiting.
  void schedule(Task task);

  /// Runs `task` once after `delay`, possibly beside any other task of this engine.
  void schedule(std::chrono::milliseconds delay, Task task);

  /// An immediate task with a result: the code that it returns or throws, or
  /// `ErrorCode::precondition_failed` if it never ran. Dropping the future cancels the task.
  template <typename Body>
  requires std::same_as<std::invoke_result_t<Body&>, std::error_code>
  [[nodiscard]] PendingResult schedule(Body body) { return scheduleWithResult(std::move(body)); }

 private:
  struct State;
  class Ticket;

  std::optional<Ticket> accept();
  PendingResult scheduleWithResult(vexal::v1::task<std::error_code()> task);

  const std::shared_ptr<State> state_;
  std::shared_ptr<vexal::v1::detail::serial_instance_t> queue_;
};

}  // namespace velmora
