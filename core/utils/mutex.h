#pragma once

#include <mutex>

#include "core/utils/platform.h"

namespace velmora {

/// The library's mutex. Unlike `std::mutex` it cannot hang an exiting process whose other threads
/// were ended while one of them held it. Wait on it with `std::condition_variable_any`.
class Mutex {
 public:
  void lock() {
    if (mutex_.try_lock()) return;
    endProcessIfAlone();
    mutex_.lock();
  }

  void unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace velmora
