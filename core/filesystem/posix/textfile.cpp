#include "core/filesystem/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/utils/posix/descriptor.h"

namespace velmora {

struct TextFile::Handle : UniqueDescriptor {
  using UniqueDescriptor::UniqueDescriptor;
};

TextFile::TextFile(const Path& path) : handle_(std::make_unique<Handle>()) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  *handle_ = Handle(uninterrupted([&] { return open(path.c_str(), kFlags, S_IRUSR | S_IWUSR); }));
}

TextFile::~TextFile() = default;

bool TextFile::isOpen() const { return static_cast<bool>(*handle_); }

bool TextFile::appendLine(std::string_view text) {
  if (!isOpen()) return false;
  const std::string line = std::string(text) + '\n';
  return uninterrupted([&] { return write(handle_->get(), line.data(), line.size()); }) ==
         std::ssize(line);
}

}  // namespace velmora
