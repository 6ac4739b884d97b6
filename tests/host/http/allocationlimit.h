#pragma once

#include <cstddef>

namespace velmora::test {

/// While it lives, `new` fails for a block of more than `bytes`.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes);
  ~AllocationLimit();
};

}  // namespace velmora::test
