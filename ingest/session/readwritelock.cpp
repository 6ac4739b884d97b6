#include "ingest/session/readwritelock.h"

#include <mutex>

#include "core/utils/platform.h"

namespace velmora {

void ReadWriteLock::lockShared() {
  if (++state_ < kWriter) return;

  unlockShared();
  const std::lock_guard noWriter(gate_);
  ++state_;
}

void ReadWriteLock::unlockShared() {
  if (--state_ != kWriter) return;

  const std::lock_guard lock(drainMutex_);
  readersDrained_.notify_one();
}

void ReadWriteLock::lock() {
  gate_.lock();
  state_ += kWriter;

  std::unique_lock lock(drainMutex_);
  while (state_ != kWriter) {
    endProcessIfAlone();
    readersDrained_.wait(lock);
  }
}

void ReadWriteLock::unlock() {
  state_ -= kWriter;
  gate_.unlock();
}

}  // namespace velmora
