#include "host/hostlog.h"

#include <algorithm>
#include <locale>

#include "core/filesystem/filename.h"
#include "core/filesystem/filesystem.h"
#include "core/utils/lifetime.h"
#include "core/utils/stringhelper.h"
#include "core/utils/timestamp.h"

namespace velmora::host {
namespace {

constexpr char kFolderName[] = "PexaVelmoraLogs";
constexpr char kFileNameEnd[] = "PexaVelmoraLog.log";

}  // namespace

PVHostLogger& PVHostLogger::instance(const std::string& sessionGuid, const std::string& logName) {
  static Immortal<PVHostLogger> logger(sessionGuid, logName);
  return *logger;
}

PVHostLogger::PVHostLogger(std::string_view sessionGuid, std::string_view logName) {
  file_.imbue(std::locale::classic());
  file_.open(logFilePath(sessionGuid, logName).c_str(), std::ios::app);
}

void PVHostLogger::log(std::string_view message) {
  const std::lock_guard lock(mutex_);
  if (!file_.is_open()) return;
  // A disk that was full may have room again.
  file_.clear();
  file_ << '[' << timestamp() << "] \n" << message << '\n' << std::flush;
}

Path PVHostLogger::logFilePath(std::string_view sessionGuid, std::string_view logName) {
  const Path folder = Filesystem::getTempDirectory() / kFolderName;
  Filesystem::makeDirectories(folder);

  std::string name(logName);
  std::ranges::transform(name, name.begin(), [](char c) { return c == ' ' ? '_' : toUpper(c); });
  return folder / sanitizeFileName(std::string(sessionGuid) + '_' + name + '_' + kFileNameEnd);
}

std::string PVHostLogger::timestamp() {
  std::string text = getLocalTimestamp();
  std::ranges::replace(text, 'T', '_');
  std::ranges::replace(text, ':', '-');
  if (const auto fraction = text.find('.'); fraction != std::string::npos) {
    text.replace(fraction, text.find_first_of("+-", fraction) - fraction, " ");
  }
  return text;
}

}  // namespace velmora::host
