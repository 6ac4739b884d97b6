/*
 * Installs a logger that formats each message into a line and appends it to a list, which the
 * capture reads under the same mutex. The logger and the capture share ownership of that list.
 */
#include "tests/support/logcapture.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/logging/log.h"

namespace velmora::test {

// Held by shared_ptr on both sides, so neither the collector nor the capture depends on the
// other's lifetime.
struct LogCapture::Lines {
  std::mutex mutex;
  std::vector<std::string> all;  // Guarded by mutex.
};

class LogCapture::Collector : public Logger {
 public:
  Collector(LogLevel level, std::shared_ptr<Lines> lines)
      : Logger(level), lines_(std::move(lines)) {}

  void log(LogLevel level, const char* tag, const SourceSite&, std::string_view message) override {
    LogText line;
    line << logLevelToString(level) << ": " << tag << ": " << message;
    const std::lock_guard lock(lines_->mutex);
    lines_->all.emplace_back(line.view());
  }

 private:
  std::shared_ptr<Lines> lines_;
};

LogCapture::LogCapture(LogLevel level) : lines_(std::make_shared<Lines>()) {
  setLogger(std::make_unique<Collector>(level, lines_));
  // Drops whatever was logged while the logger was being installed.
  clear();
}

LogCapture::~LogCapture() { setLogger(nullptr); }

std::vector<std::string> LogCapture::lines() const {
  const std::lock_guard lock(lines_->mutex);
  return lines_->all;
}

std::size_t LogCapture::count(std::string_view text) const {
  const std::lock_guard lock(lines_->mutex);
  // A line counts once, however often it holds the text.
  return std::ranges::count_if(
      lines_->all, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void LogCapture::clear() {
  const std::lock_guard lock(lines_->mutex);
  lines_->all.clear();
}

}  // namespace velmora::test
