#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/filesystem/path.h"

namespace velmora {

/// The platform's handle of a lock. `LockedPath` is its owner.
enum class LockHandle : std::intptr_t {};

struct LockAttempt {
  /// Set if the lock was taken.
  std::optional<LockHandle> handle;
  /// Whether it was refused because another holder has it.
  bool busy = false;
};

/// Operations on files and folders, for any thread. None throws on a file-system error: it logs
/// the error and gives false.
class Filesystem {
 public:
  /// Takes the bare name of an entry, and gives whether to go on.
  using Visitor = std::function<bool(const std::string& name)>;

  Filesystem() = delete;

  /// The user's temporary folder; empty if there is none.
  static Path getTempDirectory();

  // The engine's own folders. Each is relative if the user's folder above it cannot be found.
  static Path getAppDataDirectory(bool create);
  static Path getLogDirectory(bool create);

  /// Creates a folder and its missing parents, for the user alone. Gives whether it was created,
  /// so false also for one that was there already.
  static bool makeDirectories(const Path& path);

  /// Deletes one entry, but no folder that still holds any. A missing one counts as deleted.
  static bool remove(const Path& path);

  /// Deletes a folder with everything in it. A missing one counts as deleted. On Windows it fails
  /// for a folder that is locked, by whomever.
  static bool removeAll(const Path& path);

  /// Cuts an existing file, or extends it with zero bytes.
  static bool resizeFile(const Path& path, std::uint64_t size);

  /// Visits the entries whose names do not begin with a dot, in no particular order. A listing
  /// that `visit` ends early has succeeded.
  static bool listDirectory(const Path& folder, const Visitor& visit);

  // What `LockedPath` is made of.
  [[nodiscard]] static LockAttempt trylock(const Path& path);
  static bool unlock(const Path& path, LockHandle handle);
};

}  // namespace velmora
