/*
 * Finds the user's folders, creates and lists folders, and locks files with POSIX calls. Narrow
 * path text is kept as the bytes it came in. A lock is an `flock` on an open descriptor: `lock`
 * opens it, its number travels as the `LockHandle`, and `unlock` closes it. Errors of system calls
 * are taken from `errno` before another call can change it.
 */
#include "core/filesystem/native.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/logging/log.h"
#include "core/utils/platform.h"
#include "core/utils/posix/descriptor.h"
#include "core/utils/unicode.h"

namespace velmora::native {
namespace {

constexpr char kTag[] = "fs";
constexpr std::size_t kAccountBufferSize = 16 * 1024;

struct ListingCloser {
  void operator()(DIR* listing) const { closedir(listing); }
};

std::error_code lastError() { return {errno, std::system_category()}; }

std::optional<std::string> findHome() {
  if (auto home = getEnvironmentVariable("HOME")) return home;

  passwd account{};
  passwd* found = nullptr;
  std::vector<char> buffer(kAccountBufferSize);
  // `found` stays null for an unknown user and for an error alike, so the result is not needed.
  // The strings of `account` lie in `buffer`, so the folder is copied out before both go.
  getpwuid_r(geteuid(), &account, buffer.data(), buffer.size(), &found);
  if (!found || *found->pw_dir == '\0') return std::nullopt;
  return found->pw_dir;
}

/// A relative folder in `variable` is ignored: it would move with the host's current folder, and
/// the events of an earlier process with it.
std::optional<Path> findUserFolder(const char* variable, std::string_view placeInHome) {
  if (const auto folder = getEnvironmentVariable(variable); folder && folder->starts_with('/')) {
    return Path(*folder);
  }
  if (const auto home = findHome()) return Path(*home) / placeInHome;
  return std::nullopt;
}

bool createFolder(const Path& path, std::error_code& error) {
  error = mkdir(path.c_str(), S_IRWXU) == 0 ? std::error_code() : lastError();
  if (!error) return true;
  // Whatever `mkdir` reported, a folder at the path is good enough, also one that another process
  // has just made.
  if (path.isDirectory()) error.clear();
  return false;
}

bool isAt(const Path& path, const UniqueDescriptor& file) {
  struct stat named {};
  struct stat opened {};
  return stat(path.c_str(), &named) == 0 && fstat(file.get(), &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

std::string fromText(std::string_view utf8) { return std::string(utf8); }

std::string fromText(std::wstring_view wide) { return toUtf8(wide); }

std::string toText(const std::string& text) { return text; }

Path findDataFolder() {
  if (const auto folder = findUserFolder("XDG_DATA_HOME", ".local/share")) return *folder;
  VELMORA_LOG(Error, kTag) << "the user has no home folder";
  return {};
}

Path findTempFolder(std::error_code& error) {
  if (const auto folder = getEnvironmentVariable("TMPDIR")) return Path(*folder);
  // Not /tmp, which every user shares.
  if (const auto folder = findUserFolder("XDG_CACHE_HOME", ".cache")) return *folder;
  error = std::make_error_code(std::errc::no_such_file_or_directory);
  return {};
}

bool createFolders(const Path& path, std::error_code& error) {
  if (createFolder(path, error)) return true;
  const Path parent = path.getParent();
  // Climbs only while a parent is missing. With just `a` there, `a/b/c` fails, `a/b` is created,
  // and `a/b/c` is tried again. Other errors end the climb, as does a path without a parent.
  if (error != std::errc::no_such_file_or_directory || parent.native().empty()) return false;
  createFolders(parent, error);
  return !error && createFolder(path, error);
}

std::optional<ListFailure> listFolder(const Path& folder, const Filesystem::Visitor& visit) {
  const std::unique_ptr<DIR, ListingCloser> listing(opendir(folder.c_str()));
  if (!listing) return ListFailure{"opendir", errno};
  for (;;) {
    // `readdir` gives null at the end and on an error; only `errno` tells them apart, and `visit`
    // may have changed it.
    errno = 0;
    const dirent* entry = readdir(listing.get());
    if (!entry && errno != 0) return ListFailure{"readdir", errno};
    if (!entry || !visit(entry->d_name)) return std::nullopt;
  }
}

LockAttempt lock(const Path& path, std::error_code& error) {
  // Without `O_NONBLOCK`, opening a named pipe could wait for a writer. `O_CLOEXEC` keeps the
  // descriptor, and so the lock, from programs that the process starts.
  UniqueDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  // An `flock` belongs to the open file, not to the process, so a second `lock` in this process is
  // refused too.
  if (!file || flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    error = lastError();
    return {std::nullopt, error == std::errc::operation_would_block};
  }
  // The last holder may have deleted or moved it between our two calls.
  if (!isAt(path, file)) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  // From here on, closing the descriptor is up to `unlock`.
  return {LockHandle{file.release()}};
}

std::error_code unlock(LockHandle handle) {
  const UniqueDescriptor file(static_cast<int>(handle));
  // Closing alone would leave the lock with any child that the host has forked meanwhile.
  return flock(file.get(), LOCK_UN) == 0 ? std::error_code() : lastError();
}

std::error_code moveLocked(const Path& path, LockHandle /*handle*/, const Path& target) {
  // The lock is on the file and not on its name, so it survives. `rename` can replace a file at
  // `target`, so the caller must know that the place is free.
  return std::rename(path.c_str(), target.c_str()) == 0 ? std::error_code() : lastError();
}

}  // namespace velmora::native
