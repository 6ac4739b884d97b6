#pragma once

#include <memory>
#include <string_view>

#include "core/filesystem/path.h"

namespace velmora {

/// A text file that is only ever added to, without a buffer. Others may read it and add to it
/// meanwhile. Unlike a file stream, it is not inherited by the programs that the host starts.
/// Nothing here logs or throws on a file-system error.
class TextFile {
 public:
  /// Opens the file, or creates it for the user alone.
  explicit TextFile(const Path& path);
  ~TextFile();

  bool isOpen() const;

  /// Adds `text` and a line end in one piece, spelling every line end as the platform does. After
  /// a failure, some of it may have been written.
  bool appendLine(std::string_view text);

 private:
  struct Handle;

  std::unique_ptr<Handle> handle_;
};

}  // namespace velmora
