/*
 * Runs operations on files and folders and turns their error codes into log lines and simple
 * results. Deleting and resizing go to Boost, in the overloads that fill an error code instead of
 * throwing; finding, creating, listing and locking go to `native`. The engine's folders are built
 * below a user folder and created on request through `makeDirectories`. `trylock` and `unlock` are
 * joined by the handle, which the caller keeps in between.
 */
#include "core/filesystem/filesystem.h"

#include <boost/filesystem/operations.hpp>

#include "core/filesystem/native.h"
#include "core/logging/log.h"

namespace velmora {
namespace {

namespace fs = boost::filesystem;

constexpr char kTag[] = "fs";
constexpr char kVendorFolder[] = "Orvik";
constexpr char kEngineFolder[] = "com.orvik.velmora";

// The path comes back even if the folder could not be created; only the log tells.
Path engineFolderIn(const Path& parent, bool create) {
  Path folder = parent / kEngineFolder;
  if (create) Filesystem::makeDirectories(folder);
  return folder;
}

}  // namespace

Path Filesystem::getTempDirectory() {
  std::error_code error;
  Path folder = native::findTempFolder(error);
  if (!error) return folder;
  VELMORA_LOG(Error, kTag) << "Error getting temporary directory " << error.message();
  return {};
}

Path Filesystem::getAppDataDirectory(bool create) {
  return engineFolderIn(native::findDataFolder(), create);
}

Path Filesystem::getLogDirectory(bool create) {
  return engineFolderIn(getTempDirectory() / kVendorFolder, create);
}

bool Filesystem::makeDirectories(const Path& path) {
  std::error_code error;
  const bool created = native::createFolders(path, error);
  // Without an error, false means that the folder was there already, and nothing is logged.
  if (!error) return created;
  VELMORA_LOG(Error, kTag) << "Creating directories at " << path
                           << " failed with error: " << error.message();
  return false;
}

bool Filesystem::remove(const Path& path) {
  boost::system::error_code error;
  // Boost's result, whether anything was deleted, is ignored: a missing entry gives false there
  // but sets no error.
  fs::remove(path.native(), error);
  if (!error) return true;
  VELMORA_LOG(Error, kTag) << "Deleting " << path << " failed with error: " << error.message();
  return false;
}

bool Filesystem::removeAll(const Path& path) {
  boost::system::error_code error;
  // What was deleted before a failure stays deleted.
  fs::remove_all(path.native(), error);
  if (!error) return true;
  VELMORA_LOG(Error, kTag) << "Deleting " << path
                           << " recursively failed with error: " << error.message();
  return false;
}

bool Filesystem::resizeFile(const Path& path, std::uint64_t size) {
  if (!path.isRegularFile()) {
    VELMORA_LOG(Warn, kTag) << "source for resizeFile should exist and should be a file";
    return false;
  }
  boost::system::error_code error;
  fs::resize_file(path.native(), size, error);
  if (!error) return true;
  VELMORA_LOG(Error, kTag) << "Resizing " << path << " to " << size
                           << " failed with error: " << error.message();
  return false;
}

bool Filesystem::listDirectory(const Path& folder, const Visitor& visit) {
  const auto failure = native::listFolder(folder, [&visit](const std::string& name) {
    // True means go on, so names with a leading dot, "." and ".." among them, are passed over
    // without reaching `visit`.
    if (name.starts_with('.')) return true;
    VELMORA_LOG(Debug, kTag) << "found child: name=" << name;
    return visit(name);
  });
  if (!failure) return true;
  VELMORA_LOG(Error, kTag) << failure->call << " failed: errno=" << failure->error
                           << " path=" << folder;
  return false;
}

LockAttempt Filesystem::trylock(const Path& path) {
  std::error_code error;
  const LockAttempt attempt = native::lock(path, error);
  if (attempt.handle) {
    VELMORA_LOG(Info, kTag) << "locked path=" << path;
  } else {
    VELMORA_LOG(Warn, kTag) << "cannot lock: errno=" << error.value() << " path=" << path;
  }
  return attempt;
}

// `path` is only for the log; the handle alone names the lock. On POSIX it is spent even after a
// failure, so it must not be tried again.
bool Filesystem::unlock(const Path& path, LockHandle handle) {
  if (const std::error_code error = native::unlock(handle)) {
    VELMORA_LOG(Warn, kTag) << "cannot unlock: errno=" << error.value() << " path=" << path;
    return false;
  }
  VELMORA_LOG(Info, kTag) << "unlocked path=" << path;
  return true;
}

}  // namespace velmora
