#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/filesystem/filesystem.h"
#include "core/filesystem/path.h"

/// What `Path`, `Filesystem` and `LockedPath` need of the platform.
namespace velmora::native {

Path::NativeString fromText(std::string_view utf8);
Path::NativeString fromText(std::wstring_view wide);
std::string toText(const Path::NativeString& text);

/// Where the user's applications keep their data. Logs a failure and gives an empty path.
Path findDataFolder();

Path findTempFolder(std::error_code& error);

/// Gives whether `path` itself was created. A folder that is there already is no error.
bool createFolders(const Path& path, std::error_code& error);

struct ListFailure {
  const char* call;
  int error;
};

/// Visits every entry, "." and ".." included.
std::optional<ListFailure> listFolder(const Path& folder, const Filesystem::Visitor& visit);

LockAttempt lock(const Path& path, std::error_code& error);
std::error_code unlock(LockHandle handle);
std::error_code moveLocked(const Path& path, LockHandle handle, const Path& target);

}  // namespace velmora::native
