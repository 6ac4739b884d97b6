#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace velmora::test {

/// Waits until `condition` holds. The limit is only reached by a test that fails.
template <typename Condition>
[[nodiscard]] bool eventually(Condition condition,
                              std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// Holds other threads at a chosen point until the test lets them go.
class Gate {
 public:
  /// Blocks until the gate is open.
  void pass() {
    ++arrivals_;
    static_cast<void>(eventually([this] { return open_.load(); }));
  }

  /// Waits until `count` threads have come to the gate.
  [[nodiscard]] bool reached(int count = 1) const {
    return eventually([&] { return arrivals_ >= count; });
  }

  void open() { open_ = true; }

 private:
  std::atomic<int> arrivals_ = 0;
  std::atomic<bool> open_ = false;
};

}  // namespace velmora::test
