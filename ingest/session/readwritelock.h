#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>

#include "core/utils/mutex.h"

namespace velmora {

/// Admits many readers or one writer. A writer that waits keeps new readers out, so a reader must
/// not take the lock a second time. Without a writer, reading costs two atomic operations.
class ReadWriteLock {
 public:
  class ReadGuard {
   public:
    explicit ReadGuard(ReadWriteLock& lock) : lock_(lock) { lock_.lockShared(); }
    ~ReadGuard() { lock_.unlockShared(); }

    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

   private:
    ReadWriteLock& lock_;
  };

  class WriteGuard {
   public:
    explicit WriteGuard(ReadWriteLock& lock) : lock_(lock) { lock_.lock(); }
    ~WriteGuard() { lock_.unlock(); }

    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

   private:
    ReadWriteLock& lock_;
  };

 private:
  static constexpr std::uint32_t kWriter = 1U << 31;

  void lockShared();
  void unlockShared();
  void lock();
  void unlock();

  /// The number of readers, plus `kWriter` while a writer holds the lock or waits for them.
  std::atomic<std::uint32_t> state_ = 0;

  /// Held for as long as `kWriter` is set. Everyone who has to wait for a writer waits here.
  Mutex gate_;

  Mutex drainMutex_;  ///< Keeps the last reader's signal from slipping past the writer.
  std::condition_variable_any readersDrained_;
};

}  // namespace velmora
