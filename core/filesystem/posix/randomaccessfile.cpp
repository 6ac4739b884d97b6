#include "core/filesystem/randomaccessfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/utils/posix/descriptor.h"

namespace velmora {
namespace {

static_assert(sizeof(off_t) == sizeof(std::uint64_t));

/// Calls `pread` or `pwrite` until all is done or it gets no further, and gives what was done.
template <typename Transfer, typename Byte>
std::size_t transferAll(Transfer transfer, int file, std::uint64_t offset, std::span<Byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = uninterrupted([&] {
      return transfer(file, &bytes[done], bytes.size() - done, static_cast<off_t>(offset + done));
    });
    if (count <= 0) break;
    done += count;
  }
  return done;
}

}  // namespace

struct RandomAccessFile::Handle : UniqueDescriptor {
  using UniqueDescriptor::UniqueDescriptor;
};

RandomAccessFile::RandomAccessFile(const Path& path, Mode mode, std::error_code& error)
    : handle_(std::make_unique<Handle>()) {
  const int flags = O_RDWR | O_CLOEXEC | (mode == Mode::CreateEmpty ? O_CREAT | O_TRUNC : 0);
  const int file = uninterrupted([&] { return open(path.c_str(), flags, S_IRUSR | S_IWUSR); });
  // A file that stands where a folder of the path should be also means that ours is not there.
  if (file < 0) error.assign(errno == ENOTDIR ? ENOENT : errno, std::generic_category());
  *handle_ = Handle(file);
}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept = default;
RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept = default;
RandomAccessFile::~RandomAccessFile() = default;

std::optional<std::uint64_t> RandomAccessFile::size() const {
  struct stat status {};
  if (fstat(handle_->get(), &status) != 0) return std::nullopt;
  return status.st_size;
}

bool RandomAccessFile::resize(std::uint64_t size) {
  return uninterrupted([&] { return ftruncate(handle_->get(), static_cast<off_t>(size)); }) == 0;
}

std::size_t RandomAccessFile::read(std::uint64_t offset, std::span<char> buffer) const {
  return transferAll(pread, handle_->get(), offset, buffer);
}

bool RandomAccessFile::write(std::uint64_t offset, std::string_view bytes) {
  return transferAll(pwrite, handle_->get(), offset, std::span(bytes)) == bytes.size();
}

}  // namespace velmora
