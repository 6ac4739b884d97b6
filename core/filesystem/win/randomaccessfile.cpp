#include "core/filesystem/randomaccessfile.h"

#include <windows.h>

#include <algorithm>

#include "core/utils/win/handle.h"

namespace velmora {
namespace {

/// Calls `ReadFile` or `WriteFile` until all is done or it gets no further, and gives what was
/// done.
template <typename Transfer, typename Byte>
std::size_t transferAll(Transfer transfer, HANDLE file, std::uint64_t offset,
                        std::span<Byte> bytes) {
  // Network drives refuse much more than this in one call.
  constexpr std::size_t kMostPerCall = 16 * 1024 * 1024;

  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset + done);
    position.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    const auto wanted = static_cast<DWORD>(std::min(bytes.size() - done, kMostPerCall));
    DWORD count = 0;
    if (!transfer(file, &bytes[done], wanted, &count, &position) || count == 0) break;
    done += count;
  }
  return done;
}

}  // namespace

struct RandomAccessFile::Handle : UniqueHandle {};

RandomAccessFile::RandomAccessFile(const Path& path, Mode mode, std::error_code& error)
    : handle_(std::make_unique<Handle>()) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  mode == Mode::CreateEmpty ? CREATE_ALWAYS : OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle_->reset(file);
  } else if (const DWORD reason = GetLastError();
             reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND) {
    error = make_error_code(std::errc::no_such_file_or_directory);
  } else {
    error.assign(static_cast<int>(reason), std::system_category());
  }
}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept = default;
RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept = default;
RandomAccessFile::~RandomAccessFile() = default;

std::optional<std::uint64_t> RandomAccessFile::size() const {
  LARGE_INTEGER bytes{};
  if (!GetFileSizeEx(handle_->get(), &bytes)) return std::nullopt;
  return bytes.QuadPart;
}

bool RandomAccessFile::resize(std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return SetFileInformationByHandle(handle_->get(), FileEndOfFileInfo, &end, sizeof end);
}

std::size_t RandomAccessFile::read(std::uint64_t offset, std::span<char> buffer) const {
  return transferAll(ReadFile, handle_->get(), offset, buffer);
}

bool RandomAccessFile::write(std::uint64_t offset, std::string_view bytes) {
  return transferAll(WriteFile, handle_->get(), offset, std::span(bytes)) == bytes.size();
}

}  // namespace velmora
