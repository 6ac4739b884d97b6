#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/types/core_types.h"

namespace velmora {

/// A place in the source, as the compiler spells it.
struct SourceSite {
  const char* function;
  const char* file;
  int line;
};

#define VELMORA_HERE (::velmora::SourceSite{__PRETTY_FUNCTION__, __FILE__, __LINE__})

struct LogSettings {
  std::string prefix;
  std::uint64_t logFileRotationSize = 0;
  std::uint64_t logFolderSize = 0;
  std::chrono::milliseconds logFileRetentionPeriod{0};
};

/// Where the engine's diagnostics go. Every operation may be called from any thread. Code logs
/// through the macros of "core/logging/log.h", which also test the level.
class Logger {
 public:
  explicit Logger(LogLevel level) : level_(level) {}
  virtual ~Logger() = default;

  LogLevel getLevel() const { return level_; }
  void setLevel(LogLevel level);

  /// Writes the message, whatever its level.
  virtual void log(LogLevel level, const char* tag, const SourceSite& site,
                   std::string_view message) = 0;

  /// `log` with a message in the manner of `printf`; one that cannot be formatted is empty.
  [[gnu::format(printf, 5, 6)]] void logFormat(LogLevel level, const char* tag,
                                               const SourceSite& site, const char* format, ...);

  virtual void configure(const LogSettings& /*settings*/) {}
  virtual void start() {}
  virtual void stop() {}

 private:
  std::atomic<LogLevel> level_;
};

/// The process-wide logger, or null. Shared, so that it may be removed while others are logging.
std::shared_ptr<Logger> getLogger();

/// Installs `logger` in place of the current one. Null stops and removes the current one.
void setLogger(std::unique_ptr<Logger> logger);

namespace detail {

/// The level of the installed logger, or `Off` without one.
inline constinit std::atomic<LogLevel> installedLogLevel = LogLevel::Off;

}  // namespace detail

/// Whether a message of this level would be written. All that a silent log site costs.
inline bool isLogged(LogLevel level) {
  return level <= detail::installedLogLevel.load(std::memory_order_relaxed);
}

/// A claim on the process-wide logger: installs one unless there is one already, and in the end
/// removes whichever is installed.
class LoggerGuard {
 public:
  explicit LoggerGuard(std::unique_ptr<Logger> logger);
  ~LoggerGuard();

  LoggerGuard(const LoggerGuard&) = delete;
  LoggerGuard& operator=(const LoggerGuard&) = delete;

  /// Starts the installed logger, if any.
  void start();
};

}  // namespace velmora
