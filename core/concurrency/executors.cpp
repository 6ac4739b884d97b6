/*
 * Hands tasks to two process-wide pools, which the first call to either functor creates. Work and
 * timers have separate threads, so blocked work does not hold up a timer. An exit handler closes
 * both pools.
 */
#include "core/concurrency/executors.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/concurrency/threadpool.h"
#include "core/utils/lifetime.h"

namespace vexal::v1 {
namespace {

using namespace std::chrono;

constexpr sys_days kEndOfCalendar = year(9999) / December / 31;

struct Pools {
  const std::unique_ptr<detail::pool_environment> work = detail::pool_environment::create();
  const std::unique_ptr<detail::pool_environment> timers = detail::pool_environment::create();
};

const Pools& pools() {
  static const velmora::Immortal<Pools> instance;
  static const velmora::AtExit teardown([] {
    // Threads that the system has ended would be waited for in vain.
    if (velmora::isProcessExiting()) return;
    // Timers close first: a timer task that is due may still pass work on, and the work pool then
    // finishes it.
    instance->timers->close();
    instance->work->close();
    velmora::markProcessExiting();
  });
  return *instance;
}

}  // namespace

void pool_executor::operator()(task<void()>&& work) const { pools().work->run(std::move(work)); }

void pool_timer::operator()(milliseconds delay, task<void()> work) const {
  const auto now = floor<milliseconds>(system_clock::now());
  // Clamping keeps the sum from overflowing: a delay of -5 ms means now, and `milliseconds::max()`
  // means the start of 31 December 9999.
  const milliseconds longest = kEndOfCalendar - now;
  pools().timers->runAt(now + std::clamp(delay, milliseconds::zero(), longest), std::move(work));
}

}  // namespace vexal::v1
