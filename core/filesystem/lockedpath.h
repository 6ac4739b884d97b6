#pragma once

#include "core/filesystem/filesystem.h"
#include "core/filesystem/path.h"

namespace velmora {

/// A path that holds the lock of its file or folder until it is destroyed or the process ends.
///
/// The lock excludes every other `LockedPath`, in this process or another. One that is neither
/// locked nor busy found nothing at the path, or was refused for some other reason. What is inside
/// a locked folder can be used as ever, but on Windows nobody can list the folder itself.
class LockedPath : public Path {
 public:
  LockedPath() = default;

  /// Tries the lock, without waiting.
  explicit LockedPath(Path path);

  LockedPath(LockedPath&& other) noexcept { swap(other); }
  LockedPath& operator=(LockedPath other) noexcept;
  ~LockedPath();

  void swap(LockedPath& other) noexcept;

  bool isLocked() const { return lock_.handle.has_value(); }

  /// Whether another holder had the lock.
  bool isBusy() const { return lock_.busy; }
  void setBusy(bool busy) { lock_.busy = busy; }

  /// Moves the file or folder to `target`, where nothing may be, without letting go of it.
  /// Requires `isLocked()`. Logs a failure.
  bool moveTo(const Path& target);

 private:
  LockAttempt lock_;
};

}  // namespace velmora
