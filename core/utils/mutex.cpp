#include "core/utils/mutex.h"

#include <chrono>

#include "core/utils/platform.h"

namespace velmora {
namespace {

/// Enough for a few other threads to write an event each.
constexpr std::chrono::microseconds kLongestSpin{50};

}  // namespace

void Mutex::lockContended() {
  endProcessIfAlone();

  // Going to sleep and being woken costs more than the submit path holds any lock for, and would
  // make several threads together slower than one.
  const auto deadline = std::chrono::steady_clock::now() + kLongestSpin;
  do {
    if (mutex_.try_lock()) return;
  } while (std::chrono::steady_clock::now() < deadline);
  mutex_.lock();
}

}  // namespace velmora
