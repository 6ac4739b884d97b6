#pragma once

#include <cstdint>

namespace velmora::test {

/// While it lives, the system refuses this process every write to a file from the byte at
/// `offset` on, as a full disk would; a write across that point is cut short. That goes for all
/// threads and files, log files too, and for children started meanwhile. Reading, deleting and
/// creating empty files still work, and under Wine so does resizing.
///
///     if (!RefusedWrites::isPossible()) GTEST_SKIP();
class RefusedWrites {
 public:
  /// True on Linux and under Wine. Windows itself has no such limit.
  static bool isPossible();

  explicit RefusedWrites(std::uint64_t offset = 0) : previous_(limitFileSize(offset)) {}
  ~RefusedWrites() { limitFileSize(previous_); }

  RefusedWrites(const RefusedWrites&) = delete;
  RefusedWrites& operator=(const RefusedWrites&) = delete;

 private:
  /// Gives the limit that held before.
  static std::uint64_t limitFileSize(std::uint64_t size);

  std::uint64_t previous_;
};

}  // namespace velmora::test
