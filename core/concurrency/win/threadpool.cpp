#include "core/concurrency/threadpool.h"

#include <windows.h>

#include <bit>
#include <new>
#include <utility>

#include "core/utils/lifetime.h"
#include "core/utils/mutex.h"
#include "core/utils/timestamp.h"

namespace vexal::v1::detail {
namespace {

struct PoolCloser {
  void operator()(PTP_POOL pool) const { CloseThreadpool(pool); }
};

struct CleanupGroupCloser {
  void operator()(PTP_CLEANUP_GROUP group) const { CloseThreadpoolCleanupGroup(group); }
};

template <typename Object>
Object* created(Object* object) {
  if (!object) throw std::bad_alloc();
  return object;
}

FILETIME toFileTime(pool_environment::time_point time) {
  using namespace std::chrono;
  constexpr sys_days kFileTimeEpoch = year(1601) / January / 1;
  return std::bit_cast<FILETIME>(velmora::Ticks(time - kFileTimeEpoch).count());
}

/// Keeps this module loaded until the process ends. Unloading would have to wait for the pool
/// under the loader lock, which a task may need in order to finish.
void pinModule() {
  static const char anchor = 0;
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     &anchor, &module);
}

class ThreadPool final : public pool_environment {
 public:
  ThreadPool()
      : pool_(created(CreateThreadpool(nullptr))),
        cleanupGroup_(created(CreateThreadpoolCleanupGroup())) {
    pinModule();
    InitializeThreadpoolEnvironment(&environment_);
    SetThreadpoolCallbackPool(&environment_, pool_.get());
    SetThreadpoolCallbackCleanupGroup(&environment_, cleanupGroup_.get(), nullptr);
  }

  void run(task<void()> work) override {
    submit(std::move(work), [this](Job* job) {
      SubmitThreadpoolWork(created(CreateThreadpoolWork(onWork, job, &environment_)));
    });
  }

  void runAt(time_point due, task<void()> work) override {
    submit(std::move(work), [&](Job* job) {
      FILETIME dueTime = toFileTime(due);
      SetThreadpoolTimer(created(CreateThreadpoolTimer(onTimer, job, &environment_)), &dueTime, 0,
                         0);
    });
  }

  void close() override {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    CloseThreadpoolCleanupGroupMembers(cleanupGroup_.get(), FALSE, nullptr);
    cleanupGroup_.reset();
    // The pool is left to the system. Closing it sets its threads winding down, which nobody can
    // wait for, just as the process ends; under Wine that can hang or crash the exit.
  }

 private:
  struct Job {
    ThreadPool* pool;
    task<void()> work;
  };

  /// `arm` passes the job to the callback that will own it.
  template <typename Arm>
  void submit(task<void()> work, Arm arm) {
    auto job = std::make_unique<Job>(this, std::move(work));
    const std::lock_guard lock(mutex_);
    if (closed_) return;
    arm(job.get());
    static_cast<void>(job.release());
  }

  template <typename Release>
  static void perform(void* context, Release releaseObject) {
    const velmora::WorkScope working;
    const std::unique_ptr<Job> job(static_cast<Job*>(context));
    job->work();
    const std::lock_guard lock(job->pool->mutex_);
    // Once the pool is closing, its cleanup group releases the object.
    if (!job->pool->closed_) releaseObject();
  }

  static void CALLBACK onWork(PTP_CALLBACK_INSTANCE, void* context, PTP_WORK work) {
    perform(context, [work] { CloseThreadpoolWork(work); });
  }

  static void CALLBACK onTimer(PTP_CALLBACK_INSTANCE, void* context, PTP_TIMER timer) {
    perform(context, [timer] { CloseThreadpoolTimer(timer); });
  }

  std::unique_ptr<TP_POOL, PoolCloser> pool_;
  std::unique_ptr<TP_CLEANUP_GROUP, CleanupGroupCloser> cleanupGroup_;
  TP_CALLBACK_ENVIRON environment_;

  velmora::Mutex mutex_;
  bool closed_ = false;  // Guarded by mutex_.
};

}  // namespace

std::unique_ptr<pool_environment> pool_environment::create() {
  return std::make_unique<ThreadPool>();
}

}  // namespace vexal::v1::detail
