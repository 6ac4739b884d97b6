/*
 * Writes log lines on the calling thread and leaves purges and changes of settings to the serial
 * `engine_`. `file_` is used from both sides and needs `mutex_`, while `settings_` is touched
 * after construction by engine tasks alone and needs no lock. `stopped_` starts out true, so no
 * purge is scheduled before `start`. Two thread-local flags keep lines logged by this code from
 * recursing or from setting off purge after purge.
 */
#include "core/logging/defaultlogger.h"

#include <chrono>
#include <utility>

#include "core/filesystem/filesystem.h"
#include "core/logging/logpurge.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/scopeexit.h"
#include "core/utils/timestamp.h"

namespace velmora {
namespace {

constexpr char kDefaultPrefix[] = "velmora";
constexpr std::uint64_t kMebibyte = 1024 * 1024;
constexpr std::uint64_t kDefaultRotationSize = 100 * kMebibyte;
constexpr std::uint64_t kDefaultFolderSize = 1024 * kMebibyte;
constexpr std::chrono::days kDefaultRetentionPeriod{90};

// Writing and purging log lines of their own, which come back to the logger on the same thread.
constinit thread_local bool threadIsWriting = false;
constinit thread_local bool threadIsPurging = false;

}  // namespace

std::unique_ptr<Logger> DefaultLogger::create(LogLevel level, DiskUsageCallback diskUsageCallback) {
  return std::make_unique<DefaultLogger>(level, std::move(diskUsageCallback));
}

DefaultLogger::DefaultLogger(LogLevel level, DiskUsageCallback diskUsageCallback)
    : FormattedLogger(level),
      diskUsageCallback_(std::move(diskUsageCallback)),
      settings_{kDefaultPrefix, kDefaultRotationSize, kDefaultFolderSize, kDefaultRetentionPeriod},
      file_(Filesystem::getLogDirectory(true), settings_.prefix, settings_.logFileRotationSize) {}

DefaultLogger::~DefaultLogger() {
  exceptionSafeWrapper([this] { DefaultLogger::stop(); });
}

void DefaultLogger::configure(const LogSettings& settings) {
  // The task holds its own copy of the settings, as the caller's may be gone when it runs.
  engine_.schedule([this, settings] { applySettingsTask(settings); });
  schedulePurge();
}

void DefaultLogger::start() {
  stopped_ = false;
  schedulePurge();
}

void DefaultLogger::stop() {
  // Set first, so that a purge under way breaks off early and `engine_.stop()` need not wait for
  // all of it.
  stopped_ = true;
  engine_.stop();
}

void DefaultLogger::write(LogLevel /*level*/, const char* /*tag*/, std::string_view line) {
  // A line logged from within this call is dropped, since handling it could lock `mutex_` again on
  // the same thread.
  if (threadIsWriting) return;
  threadIsWriting = true;
  const ScopeExit leave([] { threadIsWriting = false; });

  std::unique_lock lock(mutex_);
  const bool opened = file_.rotateIfNeeded();
  file_.write(line);
  lock.unlock();

  // A purge whose own lines fill a file would otherwise call for the next one, without end.
  if (opened && !threadIsPurging) schedulePurge();
}

void DefaultLogger::applySettingsTask(const LogSettings& settings) {
  settings_ = settings;
  const std::lock_guard lock(mutex_);
  file_.setMaxFileSize(settings.logFileRotationSize);
  file_.setPrefix(settings.prefix);
}

void DefaultLogger::schedulePurge() {
  if (!stopped_) engine_.schedule([this] { purgeLogFolder(); });
}

void DefaultLogger::purgeLogFolder() {
  using std::chrono::seconds;
  threadIsPurging = true;
  const ScopeExit leave([] { threadIsPurging = false; });

  // Both parts are cut to whole seconds: at 10:00:05.9 with a retention of 1500 ms, files last
  // written before 10:00:04 have expired.
  const PurgeLimits limits{
      floor<seconds>(getCurrentTime()) - floor<seconds>(settings_.logFileRetentionPeriod),
      settings_.logFolderSize};
  const PurgeReport report = purgeFolder(
      Filesystem::getLogDirectory(false), limits,
      [this](const Path& path) { return isCurrentFile(path); }, stopped_);

  if (!diskUsageCallback_) return;
  if (report.expired > 0) diskUsageCallback_("Expire", report.expired, report.listedSize);
  if (report.overflowed > 0) diskUsageCallback_("Overflow", report.overflowed, report.listedSize);
}

bool DefaultLogger::isCurrentFile(const Path& path) {
  // Locked for one comparison rather than for the whole purge, whose own log lines need the lock
  // in `write`.
  const std::lock_guard lock(mutex_);
  return path == file_.currentPath();
}

}  // namespace velmora
