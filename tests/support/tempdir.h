#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/filesystem/path.h"

namespace velmora::test {

/// A new, empty folder that goes away with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  /// The same folder as the engine names it.
  Path enginePath() const { return Path(path_.native()); }

 private:
  std::filesystem::path path_;
};

/// The bytes of a file; empty if it cannot be read.
std::string readFile(const std::filesystem::path& file);

/// Creates or replaces a file.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

/// Makes a file look as if it was last written `age` ago.
void setFileAge(const std::filesystem::path& file, std::chrono::seconds age);

/// The names of all entries of a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

/// Overwrites some bytes of an existing file, which the engine may hold open.
void patchFile(const std::filesystem::path& file, std::uint64_t offset, std::string_view bytes);

}  // namespace velmora::test
