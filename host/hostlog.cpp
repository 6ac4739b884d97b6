#include "host/hostlog.h"

#include <algorithm>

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

PVHostLogger::PVHostLogger(std::string_view sessionGuid, std::string_view logName)
    : file_(logFilePath(sessionGuid, logName)) {}

void PVHostLogger::log(std::string_view message) {
  const std::lock_guard lock(mutex_);
  file_.appendLine(('[' + timestamp() + "] \n").append(message));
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
