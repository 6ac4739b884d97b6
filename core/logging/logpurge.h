#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "core/filesystem/path.h"

namespace velmora {

struct PurgeLimits {
  /// A file last written before this has expired.
  std::chrono::sys_seconds keepSince;
  /// The bytes that the folder may hold.
  std::uint64_t folderSize;
};

struct PurgeReport {
  /// Files removed for their age.
  std::uint64_t expired = 0;
  /// Files removed to make room.
  std::uint64_t overflowed = 0;
  /// The bytes that the folder held before.
  std::uint64_t listedSize = 0;
};

/// Removes the expired files of `folder`, whatever their names, and then the oldest ones until the
/// rest fits. Spares a file that is in use or whose age cannot be told. Ends early once `stopped`.
PurgeReport purgeFolder(const Path& folder, const PurgeLimits& limits,
                        const std::function<bool(const Path&)>& isInUse,
                        const std::atomic<bool>& stopped);

}  // namespace velmora
