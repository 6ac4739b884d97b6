#include "core/filesystem/textfile.h"

#include <windows.h>

#include <string>

#include "core/utils/win/handle.h"

namespace velmora {

struct TextFile::Handle : UniqueHandle {};

TextFile::TextFile(const Path& path) : handle_(std::make_unique<Handle>()) {
  // Deleting is not shared, so that the purge of another process leaves the file alone.
  const HANDLE file =
      CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) handle_->reset(file);
}

TextFile::~TextFile() = default;

bool TextFile::isOpen() const { return static_cast<bool>(*handle_); }

bool TextFile::appendLine(std::string_view text) {
  if (!isOpen()) return false;
  std::string line;
  line.reserve(text.size() + 2);
  for (const char c : text) {
    if (c == '\n') line += '\r';
    line += c;
  }
  line += "\r\n";

  DWORD count = 0;
  return WriteFile(handle_->get(), line.data(), static_cast<DWORD>(line.size()), &count, nullptr) &&
         count == line.size();
}

}  // namespace velmora
