#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/logging/formattedlogger.h"
#include "core/logging/rotatinglogfile.h"
#include "core/utils/mutex.h"
#include "core/utils/taskengine.h"

namespace velmora {

/// The engine's own logger: rotating files in the log folder. A line is in its file when `log`
/// returns, whether the logger is started or not.
///
/// While started, it purges the folder in the background: at the start, after every `configure`
/// and after every new file.
class DefaultLogger : public FormattedLogger {
 public:
  /// Told, in the background, how many files a purge removed for the reason "Expire" or
  /// "Overflow", and the bytes that the folder held before. Must not stop or destroy the logger.
  using DiskUsageCallback = std::function<void(const std::string& reason, std::uint64_t numFiles,
                                               std::uint64_t folderSize)>;

  static std::unique_ptr<Logger> create(LogLevel level, DiskUsageCallback diskUsageCallback);

  DefaultLogger(LogLevel level, DiskUsageCallback diskUsageCallback);
  ~DefaultLogger() override;

  /// Takes effect in the background. The current file keeps its name.
  void configure(const LogSettings& settings) override;

  void start() override;

  /// Ends purges and changes of the settings for good, and waits for one that is under way.
  void stop() override;

 protected:
  void write(LogLevel level, const char* tag, std::string_view line) override;

 private:
  void applySettingsTask(const LogSettings& settings);
  void schedulePurge();
  void purgeLogFolder();
  bool isCurrentFile(const Path& path);

  const DiskUsageCallback diskUsageCallback_;
  std::atomic<bool> stopped_ = true;
  LogSettings settings_;  // Only for tasks of engine_.

  Mutex mutex_;
  RotatingLogFile file_;  // Guarded by mutex_.

  TaskEngine engine_{TaskEngine::Form::Serial};
};

}  // namespace velmora
