#pragma once

#include <mutex>

namespace velmora {

/// The library's mutex. Unlike `std::mutex` it cannot hang an exiting process whose other threads
/// were ended while one of them held it. Wait on it with `std::condition_variable_any`.
class Mutex {
 public:
  void lock() {
    if (!mutex_.try_lock()) lockContended();
  }

  void unlock() { mutex_.unlock(); }

 private:
  void lockContended();

  std::mutex mutex_;
};

}  // namespace velmora
