#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace velmora::transfer {

/// Puts the chunks of a response body back into their order. Not thread-safe.
class TransferResponseData {
 public:
  /// A chunk for a position that is taken, or has been read already, is logged and dropped.
  void push(std::uint64_t position, std::string chunk);

  /// Removes the chunk at `nextPosition()`; empty if that has not come yet.
  std::string pop();

  /// Removes and joins all chunks up to the first gap.
  std::string takeAll();

  std::uint64_t nextPosition() const { return nextPosition_; }

 private:
  std::uint64_t nextPosition_ = 0;
  std::map<std::uint64_t, std::string> chunks_;
};

}  // namespace velmora::transfer
