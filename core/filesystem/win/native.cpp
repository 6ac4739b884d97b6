#include "core/filesystem/native.h"

#include <windows.h>

#include <boost/filesystem/operations.hpp>
#include <shlobj.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "core/logging/log.h"
#include "core/utils/unicode.h"

namespace velmora::native {
namespace {

constexpr char kTag[] = "fs";

struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};

struct TaskMemoryFreer {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};

std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE toHandle(LockHandle handle) { return reinterpret_cast<HANDLE>(handle); }

Path getKnownFolder(const KNOWNFOLDERID& id) {
  wchar_t* text = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &text);
  const std::unique_ptr<wchar_t, TaskMemoryFreer> owner(text);
  if (SUCCEEDED(result)) return Path(text);
  VELMORA_LOG(Error, kTag) << "SHGetKnownFolderPath failed with " << result;
  return {};
}

}  // namespace

std::wstring fromText(std::string_view utf8) { return toWide(utf8); }

std::wstring fromText(std::wstring_view wide) { return std::wstring(wide); }

std::string toText(const std::wstring& text) { return toUtf8(text); }

Path findDataFolder() { return getKnownFolder(FOLDERID_RoamingAppData); }

Path findTempFolder(std::error_code& error) {
  boost::system::error_code failure;
  const boost::filesystem::path folder = boost::filesystem::temp_directory_path(failure);
  error.assign(failure.value(), std::system_category());
  return Path(folder.native());
}

bool createFolders(const Path& path, std::error_code& error) {
  boost::system::error_code failure;
  const bool created = boost::filesystem::create_directories(path.native(), failure);
  error.assign(failure.value(), std::system_category());
  return created;
}

std::optional<ListFailure> listFolder(const Path& folder, const Filesystem::Visitor& visit) {
  const Path pattern = folder / "*";
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return ListFailure{"FindFirstFile", lastError().value()};

  const std::unique_ptr<void, SearchCloser> owner(search);
  do {
    if (!visit(toUtf8(entry.cFileName))) return std::nullopt;
  } while (FindNextFileW(search, &entry));
  if (GetLastError() == ERROR_NO_MORE_FILES) return std::nullopt;
  return ListFailure{"FindNextFile", lastError().value()};
}

LockAttempt lock(const Path& path, std::error_code& error) {
  const DWORD flags = path.isDirectory() ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
  // The open handle is the lock: it shares neither reading nor writing.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_ALL, FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return {LockHandle{reinterpret_cast<std::intptr_t>(handle)}};
  error = lastError();
  return {std::nullopt,
          error.value() == ERROR_SHARING_VIOLATION || error.value() == ERROR_LOCK_VIOLATION};
}

std::error_code unlock(LockHandle handle) {
  return CloseHandle(toHandle(handle)) ? std::error_code() : lastError();
}

// Through the handle, since a move by name opens the path a second time, which the lock may refuse.
std::error_code moveLocked(const Path& /*path*/, LockHandle handle, const Path& target) {
  const std::size_t nameSize = target.native().size() * sizeof(wchar_t);
  std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameSize);
  auto* request = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  request->FileNameLength = static_cast<DWORD>(nameSize);
  std::memcpy(buffer.data() + offsetof(FILE_RENAME_INFO, FileName), target.c_str(), nameSize);
  const bool moved = SetFileInformationByHandle(toHandle(handle), FileRenameInfo, request,
                                                static_cast<DWORD>(buffer.size()));
  return moved ? std::error_code() : lastError();
}

}  // namespace velmora::native
