#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <thread>

namespace velmora::test {

/// The random choices of one thread. A seed gives the same ones on every platform.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}

  /// For another thread or process.
  std::uint32_t seed() { return static_cast<std::uint32_t>(engine_()); }

  /// From 0 to `limit - 1`.
  std::size_t below(std::size_t limit) { return engine_() % limit; }

  bool oneIn(std::size_t count) { return below(count) == 0; }

  const auto& pick(const auto& choices) { return choices[below(std::size(choices))]; }

  /// Shifts this thread against the others. Nothing may count on what they do meanwhile.
  void dawdle(std::chrono::microseconds most) {
    std::this_thread::sleep_for(
        std::chrono::microseconds(below(static_cast<std::size_t>(most.count()))));
  }

 private:
  std::mt19937 engine_;
};

}  // namespace velmora::test
