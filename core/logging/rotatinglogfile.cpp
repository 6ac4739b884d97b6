#include "core/logging/rotatinglogfile.h"

#include <algorithm>
#include <cstdio>
#include <locale>
#include <utility>

#include "core/filesystem/filename.h"

namespace velmora {
namespace {

std::string timeForFileName(TimePoint time) {
  std::string text = formatUtcTimestampSeconds(time);
  std::ranges::replace(text, ':', '-');
  std::ranges::replace(text, 'T', '_');
  std::erase(text, 'Z');
  return text;
}

Path firstFreeName(const Path& stem) {
  Path candidate = stem + ".log";
  for (unsigned counter = 2; candidate.exists(); ++counter) {
    char suffix[sizeof "_4294967295.log"];
    std::snprintf(suffix, sizeof suffix, "_%06u.log", counter);
    candidate = stem + suffix;
  }
  return candidate;
}

}  // namespace

RotatingLogFile::RotatingLogFile(Path folder, std::string_view prefix, std::uint64_t maxFileSize)
    : folder_(std::move(folder)), prefix_(sanitizeFileName(prefix)), maxFileSize_(maxFileSize) {
  stream_.imbue(std::locale::classic());
}

bool RotatingLogFile::rotateIfNeeded() {
  if (stream_.is_open() && stream_.good() && bytesWritten_ <= maxFileSize_) return false;
  return openNextFile(getCurrentTime());
}

bool RotatingLogFile::openNextFile(TimePoint time) {
  stream_.close();
  currentPath_ = firstFreeName(folder_ / (prefix_ + "-" + timeForFileName(time)));
  bytesWritten_ = 0;
  // Appending, so that two processes that pick one name at once keep each other's lines.
  stream_.open(currentPath_.c_str(), std::ios::app);
  return stream_.good();
}

void RotatingLogFile::write(std::string_view line) {
  stream_ << line << '\n' << std::flush;
  bytesWritten_ += line.size() + 1;
}

void RotatingLogFile::setPrefix(std::string_view prefix) { prefix_ = sanitizeFileName(prefix); }

}  // namespace velmora
