#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/logging/logger.h"

namespace velmora::test {

/// While it lives, the process-wide logger collects its messages here. Thread-safe.
class LogCapture {
 public:
  explicit LogCapture(LogLevel level = LogLevel::Trace);
  ~LogCapture();

  /// Each message as "<level>: <tag>: <text>", oldest first.
  std::vector<std::string> lines() const;

  /// The number of lines that hold `text`.
  std::size_t count(std::string_view text) const;
  bool contains(std::string_view text) const { return count(text) > 0; }

  void clear();

 private:
  struct Lines;
  class Collector;

  std::shared_ptr<Lines> lines_;
};

}  // namespace velmora::test
