#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/filesystem/path.h"
#include "core/filesystem/textfile.h"
#include "core/utils/timestamp.h"

namespace velmora {

/// A series of text files in one folder, each named after the UTC time at which it was begun:
///
///     velmora-2023-08-16_10-11-12.log
///     velmora-2023-08-16_10-11-12_000002.log
///
/// Not thread-safe: the owner serialises every call.
class RotatingLogFile {
 public:
  /// Opens nothing yet.
  RotatingLogFile(Path folder, std::string_view prefix, std::uint64_t maxFileSize);

  /// Begins a new file if there is none, or if the current one has failed or grown past the
  /// maximum. Gives whether one was opened.
  bool rotateIfNeeded();

  /// Begins a new file under the first free name for `time`. Gives whether it could be opened.
  bool openNextFile(TimePoint time);

  /// Adds a line to the current file at once. Without a file the line is lost.
  void write(std::string_view line);

  void setMaxFileSize(std::uint64_t size) { maxFileSize_ = size; }

  /// Names the files begun from now on. What cannot stand in a file name becomes "_".
  void setPrefix(std::string_view prefix);

  const Path& currentPath() const { return currentPath_; }

 private:
  const Path folder_;
  std::string prefix_;
  std::uint64_t maxFileSize_;

  Path currentPath_;
  std::uint64_t bytesWritten_ = 0;
  std::optional<TextFile> file_;  // None after a failure.
};

}  // namespace velmora
