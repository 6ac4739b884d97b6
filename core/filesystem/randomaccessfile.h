#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "core/filesystem/path.h"

namespace velmora {

/// An open file that is read and written at given offsets, without a buffer: what a write has
/// stored survives the process. Others may open or delete the file; child processes do not inherit
/// it. Nothing here logs or throws on a file-system error.
class RandomAccessFile {
 public:
  enum class Mode { OpenExisting, CreateEmpty };

  /// Sets `error` if it fails, and the object is then good for nothing. A file that is not there
  /// gives `std::errc::no_such_file_or_directory`.
  RandomAccessFile(const Path& path, Mode mode, std::error_code& error);
  RandomAccessFile(RandomAccessFile&& other) noexcept;
  RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
  ~RandomAccessFile();

  std::optional<std::uint64_t> size() const;

  /// Cuts the file, or extends it with zero bytes.
  [[nodiscard]] bool resize(std::uint64_t size);

  /// The number of bytes read: fewer than `buffer` holds only at the end of the file or an error.
  [[nodiscard]] std::size_t read(std::uint64_t offset, std::span<char> buffer) const;

  /// Makes no system call for no bytes. After a failure, some of them may have been written.
  [[nodiscard]] bool write(std::uint64_t offset, std::string_view bytes);

 private:
  struct Handle;

  std::unique_ptr<Handle> handle_;
};

}  // namespace velmora
