#include "core/utils/taskengine.h"

#include <atomic>
#include <cassert>
#include <cstdint>

#include "core/concurrency/executors.h"
#include "core/logging/log.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/lifetime.h"
#include "core/utils/scopeexit.h"

namespace velmora {
namespace {

constexpr char kTag[] = "taskengine";
constexpr std::chrono::milliseconds kStopPollPeriod{1};

constexpr std::uint64_t kStopped = 1;

std::uint64_t indexOf(std::uint64_t phase) { return phase / 2; }

}  // namespace

struct TaskEngine::State {
  /// Counts stops and restarts, so it is odd while stopped. Being one word, it never shows a task
  /// an engine that runs again but still has its old index.
  std::atomic<std::uint64_t> phase = 0;
  /// Tasks that are being performed.
  std::atomic<std::uint64_t> active = 0;
  /// Tasks accepted in this phase that have not finished.
  std::atomic<std::uint64_t> pending = 0;
};

/// A task's right to run, good for the phase in which it was accepted.
class TaskEngine::Ticket {
 public:
  Ticket(const TaskEngine& engine, std::uint64_t phase)
      : engine_(&engine), state_(engine.state_), phase_(phase) {}

  template <typename Body>
  void perform(Body&& body) const {
    const auto state = state_.lock();
    if (!state) return;

    // Counted before the phase is read, while `stop` does the reverse: one sees the other.
    ++state->active;
    const ScopeExit leave([&] { --state->active; });
    if (state->phase != phase_) return;

    VELMORA_LOG(Trace, kTag) << "perform task this=" << engine_;
    const ScopeExit finish([&] { --state->pending; });
    exceptionSafeWrapper(body);
  }

  Task guard(Task task) const {
    return [ticket = *this, task = std::move(task)]() mutable { ticket.perform(task); };
  }

 private:
  const void* engine_;  // For the log only: the engine may be gone.
  std::weak_ptr<State> state_;
  std::uint64_t phase_;
};

TaskEngine::TaskEngine(Form form) : state_(std::make_shared<State>()) {
  VELMORA_LOG(Trace, kTag) << "creating this=" << this;
  if (form == Form::Plain) return;

  queue_ = std::make_shared<vexal::v1::detail::serial_instance_t>(vexal::v1::pool_executor());
  // Brings the pools up before the owner is complete, so that at exit they close after it.
  schedule([] {});
}

TaskEngine::~TaskEngine() {
  VELMORA_LOG(Trace, kTag) << "destroying this=" << this;
  // The queue outlives the wait, since a running task may still schedule onto it.
  exceptionSafeWrapper([this] { stop(); });
}

void TaskEngine::start() {
  std::uint64_t phase = state_->phase;
  if ((phase & kStopped) && state_->phase.compare_exchange_strong(phase, phase + 1)) {
    VELMORA_LOG(Trace, kTag) << "started this=" << this << " index=" << indexOf(phase + 1);
  }
}

void TaskEngine::stop() {
  const std::uint64_t phase = state_->phase.fetch_or(kStopped);
  if (phase & kStopped) return;

  waitFor([this] { return state_->active == 0; }, "active tasks (this=" + formatPointer(this) + ")",
          kStopPollPeriod);
  const std::uint64_t ignored = state_->pending.exchange(0);
  VELMORA_LOG(Trace, kTag) << "stopped this=" << this << " index=" << indexOf(phase) << "ignored "
                           << ignored << " pending tasks";
}

void TaskEngine::schedule(Task task) {
  assert(queue_);
  if (const auto ticket = accept()) queue_->enqueue(ticket->guard(std::move(task)));
}

void TaskEngine::schedule(std::chrono::milliseconds delay, Task task) {
  if (const auto ticket = accept()) vexal::v1::pool_timer()(delay, ticket->guard(std::move(task)));
}

PendingResult TaskEngine::scheduleWithResult(vexal::v1::task<std::error_code()> task) {
  assert(queue_);
  const std::error_code neverRan = ErrorCode::precondition_failed;
  const auto ticket = accept();
  if (!ticket) return vexal::v1::make_ready_future(neverRan);

  auto [packaged, future] = vexal::v1::package<std::error_code()>(
      [ticket = *ticket, task = std::move(task), neverRan]() mutable {
        std::error_code result = neverRan;
        ticket.perform([&] {
          try {
            result = task();
          } catch (...) {
            result = detail::stopAtBarrier(VELMORA_HERE);
          }
        });
        return result;
      });
  queue_->enqueue(std::move(packaged));
  return std::move(future);
}

std::optional<TaskEngine::Ticket> TaskEngine::accept() {
  if (isProcessExiting()) {
    VELMORA_LOG(Trace, kTag) << "process exiting; skip schedule this=" << this;
    return std::nullopt;
  }
  const std::uint64_t phase = state_->phase;
  if (phase & kStopped) {
    VELMORA_LOG(Trace, kTag) << "engine stopped; skip schedule this=" << this;
    return std::nullopt;
  }
  VELMORA_LOG(Trace, kTag) << "schedule task this=" << this;
  ++state_->pending;
  return Ticket(*this, phase);
}

}  // namespace velmora
