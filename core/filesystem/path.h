#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// A place in the file system.
///
/// Narrow text is UTF-8, whatever locale the host has set. Where names are UTF-16, text that is
/// not well-formed throws `std::range_error`. No query throws on a file-system error: it logs the
/// error and gives false or nothing.
class Path {
 public:
  /// The platform's own spelling: UTF-16 on Windows, bytes elsewhere.
  using NativeString = std::filesystem::path::string_type;

  Path() = default;
  explicit Path(std::string_view text);
  explicit Path(std::wstring_view text);

  /// Appends a component, with a separator if one is needed.
  Path& operator/=(std::string_view component);
  Path operator/(std::string_view component) const;

  /// Appends to the last component.
  Path& operator+=(std::string_view suffix);
  Path operator+(std::string_view suffix) const;

  std::string toString() const;
  std::string getFileName() const;
  Path getParent() const;

  /// What the platform's calls take.
  const NativeString::value_type* c_str() const { return text_.c_str(); }
  const NativeString& native() const { return text_; }

  // A missing path is no error to these three.
  bool exists() const;
  bool isDirectory() const;
  bool isRegularFile() const;

  /// Nothing for anything but a file.
  std::optional<std::uint64_t> getFileSize() const;
  std::optional<std::chrono::sys_seconds> getModTime() const;

 private:
  NativeString text_;
};

/// Compares component by component, and minds case on every platform.
bool operator==(const Path& left, const Path& right);

/// Writes `toString`.
std::ostream& operator<<(std::ostream& out, const Path& path);

}  // namespace velmora
