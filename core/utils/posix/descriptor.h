#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velmora {

/// Owns a file descriptor. Holds none if built from a negative number, as a failed `open` gives.
class UniqueDescriptor {
 public:
  explicit UniqueDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
  UniqueDescriptor(UniqueDescriptor&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)) {}

  UniqueDescriptor& operator=(UniqueDescriptor other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }

  ~UniqueDescriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }

  explicit operator bool() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }

  /// Hands the descriptor to another owner.
  int release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_;
};

/// Repeats a call that one of the host's signals has interrupted.
template <typename Call>
auto uninterrupted(const Call& call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

}  // namespace velmora
