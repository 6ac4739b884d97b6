/*
 * Keeps the process-wide logger in `Holder` and copies its level to `installedLogLevel`, which
 * `isLogged` reads without a lock. Installing, removing and `setLevel` all go through
 * `publishLevel`, so the copy follows the installed logger. `getLogger` hands out a shared
 * pointer, so a removed logger lives on until its last user lets go.
 */
#include "core/logging/logger.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/logging/log.h"
#include "core/utils/lifetime.h"
#include "core/utils/mutex.h"

namespace velmora {
namespace {

constexpr char kTag[] = "log";

class Holder {
 public:
  static Holder& instance() {
    static Immortal<Holder> holder;
    return *holder;
  }

  std::shared_ptr<Logger> get() {
    const std::lock_guard lock(mutex_);
    return logger_;
  }

  /// Hands the previous logger back, so that it is destroyed outside the lock.
  std::shared_ptr<Logger> exchange(std::shared_ptr<Logger> logger) {
    {
      const std::lock_guard lock(mutex_);
      logger_.swap(logger);
    }
    publishLevel();
    return logger;
  }

  void publishLevel() {
    const std::lock_guard lock(mutex_);
    detail::installedLogLevel = logger_ ? logger_->getLevel() : LogLevel::Off;
  }

 private:
  Mutex mutex_;
  std::shared_ptr<Logger> logger_;  // Guarded by mutex_.
};

}  // namespace

void Logger::setLevel(LogLevel level) {
  // Stored first, as `publishLevel` reads it back if this logger is the installed one.
  level_ = level;
  Holder::instance().publishLevel();
}

void Logger::logFormat(LogLevel level, const char* tag, const SourceSite& site, const char* format,
                       ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);

  std::string message(length > 0 ? length : 0, '\0');
  // The first pass used up the arguments, so they are started anew. The size passed on includes
  // the terminator: for `%d` and 42 the length is 2 and the size 3.
  va_start(arguments, format);
  std::vsnprintf(message.data(), message.size() + 1, format, arguments);
  va_end(arguments);
  log(level, tag, site, message);
}

std::shared_ptr<Logger> getLogger() { return Holder::instance().get(); }

void setLogger(std::unique_ptr<Logger> logger) {
  if (logger) {
    Holder::instance().exchange(std::move(logger));
    VELMORA_LOG(Info, kTag) << "start logger";
  } else if (const auto installed = getLogger()) {
    // Logged before the removal, after which `isLogged` would be false and the line lost.
    VELMORA_LOG(Info, kTag) << "stop logger";
    installed->stop();
    Holder::instance().exchange(nullptr);
  }
}

LoggerGuard::LoggerGuard(std::unique_ptr<Logger> logger) {
  if (!getLogger()) setLogger(std::move(logger));
}

LoggerGuard::~LoggerGuard() { setLogger(nullptr); }

void LoggerGuard::start() {
  if (const auto logger = getLogger()) logger->start();
}

}  // namespace velmora
