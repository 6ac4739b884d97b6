/*
 * Appends lines to a file and moves on to a new one by size or after a failure. The owner calls
 * `rotateIfNeeded` before `write`, since an empty `file_` makes it open the next file. A failed
 * open leaves `file_` empty, so the next call tries again.
 */
#include "core/logging/rotatinglogfile.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/filesystem/filename.h"

namespace velmora {
namespace {

// 2023-08-16T10:11:12Z becomes 2023-08-16_10-11-12, as Windows allows no colon in a file name.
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
    : folder_(std::move(folder)), prefix_(sanitizeFileName(prefix)), maxFileSize_(maxFileSize) {}

bool RotatingLogFile::rotateIfNeeded() {
  // The coming line is not counted, so a file can pass the maximum by one line: with a maximum of
  // 100, it rotates at 101 bytes but not at 100.
  if (file_ && bytesWritten_ <= maxFileSize_) return false;
  return openNextFile(getCurrentTime());
}

bool RotatingLogFile::openNextFile(TimePoint time) {
  file_.reset();
  currentPath_ = firstFreeName(folder_ / (prefix_ + "-" + timeForFileName(time)));
  bytesWritten_ = 0;
  if (!file_.emplace(currentPath_).isOpen()) file_.reset();
  return file_.has_value();
}

void RotatingLogFile::write(std::string_view line) {
  if (!file_) return;
  if (file_->appendLine(line)) {
    bytesWritten_ += line.size() + 1;
  } else if (currentPath_.getFileSize() != 0) {
    // An empty file is kept: on a full disk every line would leave another one behind.
    file_.reset();
  }
}

void RotatingLogFile::setPrefix(std::string_view prefix) { prefix_ = sanitizeFileName(prefix); }

}  // namespace velmora
