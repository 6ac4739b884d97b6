#include "core/logging/logpurge.h"

#include <set>
#include <string>
#include <tuple>

#include "core/filesystem/filesystem.h"

namespace velmora {
namespace {

struct LogFolderEntry {
  std::chrono::sys_seconds modified;
  std::string name;
  std::uint64_t size;

  bool operator<(const LogFolderEntry& other) const {
    return std::tie(modified, name) < std::tie(other.modified, other.name);
  }
};

}  // namespace

PurgeReport purgeFolder(const Path& folder, const PurgeLimits& limits,
                        const std::function<bool(const Path&)>& isInUse,
                        const std::atomic<bool>& stopped) {
  PurgeReport report;
  std::set<LogFolderEntry> oldestFirst;
  Filesystem::listDirectory(folder, [&](const std::string& name) {
    const Path file = folder / name;
    const std::uint64_t size = file.getFileSize().value_or(0);
    report.listedSize += size;
    if (const auto modified = file.getModTime()) oldestFirst.insert({*modified, name, size});
    return !stopped;
  });

  std::uint64_t total = report.listedSize;
  for (const LogFolderEntry& entry : oldestFirst) {
    const bool expired = entry.modified < limits.keepSince;
    if (stopped || (!expired && total <= limits.folderSize)) break;

    const Path file = folder / entry.name;
    if (isInUse(file)) continue;
    // Other processes purge this folder too, and report what they removed themselves.
    if (file.exists() && Filesystem::remove(file)) ++(expired ? report.expired : report.overflowed);
    // Also if it would not go: newer files are not to pay for that.
    total -= entry.size;
  }
  return report;
}

}  // namespace velmora
