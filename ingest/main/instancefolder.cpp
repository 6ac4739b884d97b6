#include "ingest/main/instancefolder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/filesystem/filename.h"
#include "core/filesystem/filesystem.h"
#include "core/types/errors.h"
#include "core/utils/guid.h"
#include "core/utils/stringhelper.h"

namespace velmora {
namespace {

constexpr char kLayoutFolder[] = "v1";

/// Other processes delete and create folders while we search, so one failure proves nothing. One
/// that comes this often is the system's refusal.
constexpr int kMaxAttempts = 10;

/// Nothing if there is no folder at `path` or another holder has it, so that a search goes on.
/// Otherwise the lock, which is not held if the system refuses it.
std::optional<LockedPath> claim(const Path& path) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (!path.isDirectory()) return std::nullopt;
    LockedPath lock(path);
    if (lock.isBusy()) return std::nullopt;
    if (lock.isLocked()) return lock;
  }
  return LockedPath();
}

LockedPath claimNewFolder(const Path& layout, std::int64_t highestNumber) {
  for (int failures = 0; failures < kMaxAttempts;) {
    const Path path = layout / std::to_string(++highestNumber);
    if (!Filesystem::makeDirectories(path) && !path.exists()) ++failures;
    if (auto lock = claim(path)) return std::move(*lock);
  }
  return {};
}

}  // namespace

bool isValidConfigGuid(std::string_view configGuid) { return isPlainFileName(configGuid); }

std::unique_ptr<LockedPath> acquireInstanceFolder(std::string_view configGuid, bool createNew) {
  if (!isValidConfigGuid(configGuid)) throw makeVelmoraError(ErrorCode::invalid_argument);
  const Path layout = Filesystem::getAppDataDirectory(false) / configGuid / kLayoutFolder;

  std::optional<LockedPath> found;
  int highestNumber = -1;
  Filesystem::listDirectory(layout, [&](const std::string& name) {
    highestNumber = std::max(highestNumber, velmora::stoi(name));
    found = claim(layout / name);
    return !found;
  });
  if (!found && createNew) found = claimNewFolder(layout, highestNumber);

  if (found && found->isLocked()) return std::make_unique<LockedPath>(std::move(*found));
  if (createNew) throw makeVelmoraError(ErrorCode::cache_lock_error);
  return nullptr;
}

Path eventsFolder(const Path& instanceFolder, PipelineKind kind, bool create) {
  Path folder = instanceFolder / pipelineKindToString(kind) + "_events";
  if (create) Filesystem::makeDirectories(folder);
  return folder;
}

bool deleteInstanceFolder(std::unique_ptr<LockedPath> folder) {
  if (Filesystem::remove(*folder)) return true;

  // Windows cannot list a folder while it is locked, and once released it may be another's. So it
  // first moves to a name that no search sees.
  const Path hidden = folder->getParent() / ("." + generateGuid());
  if (!folder->moveTo(hidden)) return false;
  folder.reset();
  Filesystem::removeAll(hidden);
  return true;
}

}  // namespace velmora
