#pragma once

#include <string>
#include <string_view>

#include "core/filesystem/path.h"
#include "core/filesystem/textfile.h"
#include "core/utils/mutex.h"

namespace velmora::host {

/// The plain-text log that shows a host's developers what was submitted. It has nothing to do with
/// the engine's logger. Thread-safe; no failure to open or write its file is reported.
class PVHostLogger {
 public:
  /// The logger of the process. The first call names its file for good.
  static PVHostLogger& instance(const std::string& sessionGuid, const std::string& logName);

  /// Opens the file for appending. There is no second attempt.
  PVHostLogger(std::string_view sessionGuid, std::string_view logName);

  /// Writes a line with the time and then the message. Both are in the file when this returns.
  void log(std::string_view message);

  /// A file in the log folder, whatever the two texts hold. Creates that folder.
  static Path logFilePath(std::string_view sessionGuid, std::string_view logName);

  /// Now, in local time: 2023-08-16_10-11-12 +0200
  static std::string timestamp();

 private:
  Mutex mutex_;
  TextFile file_;  // Guarded by mutex_.
};

}  // namespace velmora::host
