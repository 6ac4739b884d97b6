#include "core/concurrency/threadpool.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/utils/scopeexit.h"

namespace vexal::v1::detail {
namespace {

constexpr std::size_t kMaxThreads = 500;

/// Keeps a wait within what the standard clock's nanoseconds can express.
constexpr std::chrono::years kLongestWait{1};

/// Starts a thread that is deaf to the host's signals. Faults stay deliverable, so that the host's
/// crash handler still sees them.
template <typename Body>
void addThread(std::vector<std::thread>& threads, Body body) {
  sigset_t blocked;
  sigfillset(&blocked);
  for (const int fault : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP}) {
    sigdelset(&blocked, fault);
  }
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  const velmora::ScopeExit restore([&] { pthread_sigmask(SIG_SETMASK, &previous, nullptr); });
  threads.emplace_back(std::move(body));
}

/// As long as a task is waiting, one thread is kept free to watch for it.
class ThreadPool final : public pool_environment {
 public:
  void run(task<void()> work) override { runAt(time_point::min(), std::move(work)); }

  void runAt(time_point due, task<void()> work) override {
    const std::lock_guard lock(mutex_);
    if (closed_) return;
    keepThreadFree();
    tasks_.emplace(due, std::move(work));
    changed_.notify_one();
  }

  void close() override {
    std::unique_lock lock(mutex_);
    closed_ = true;
    std::vector<std::thread> threads = std::move(threads_);
    lock.unlock();

    changed_.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

 private:
  void keepThreadFree() {
    if (idle_ > 0 || closed_ || threads_.size() == kMaxThreads) return;
    try {
      addThread(threads_, [this] { serve(); });
      ++idle_;
    } catch (const std::exception&) {
      // With a thread to its name the pool is only slower.
      if (threads_.empty()) throw;
    }
  }

  void serve() {
    pthread_setname_np(pthread_self(), "velmora");
    std::unique_lock lock(mutex_);
    while (awaitDueTask(lock)) {
      auto entry = tasks_.extract(tasks_.begin());
      --idle_;
      if (!tasks_.empty()) {
        keepThreadFree();
        changed_.notify_one();
      }
      lock.unlock();
      entry.mapped()();
      entry = {};
      lock.lock();
      ++idle_;
    }
  }

  /// False once the pool is closed and nothing is due.
  bool awaitDueTask(std::unique_lock<std::mutex>& lock) {
    for (;;) {
      const auto now = std::chrono::floor<time_point::duration>(std::chrono::system_clock::now());
      const time_point due = tasks_.empty() ? time_point::max() : tasks_.begin()->first;
      if (due <= now) return true;
      if (closed_) return false;
      changed_.wait_until(lock, std::min(due, now + kLongestWait));
    }
  }

  /// Guards the members below.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<time_point, task<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<pool_environment> pool_environment::create() {
  return std::make_unique<ThreadPool>();
}

}  // namespace vexal::v1::detail
