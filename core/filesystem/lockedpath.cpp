/*
 * Ties a lock to the life of a path object: construction tries it, destruction releases it, and
 * moves hand it on by swapping.
 */
#include "core/filesystem/lockedpath.h"

#include <utility>

#include "core/filesystem/native.h"
#include "core/logging/log.h"

namespace velmora {
namespace {

constexpr char kTag[] = "fs";

}  // namespace

LockedPath::LockedPath(Path path) : Path(std::move(path)) {
  // A missing path is not tried, which spares the log a warning.
  if (exists()) lock_ = Filesystem::trylock(*this);
}

LockedPath& LockedPath::operator=(LockedPath other) noexcept {
  // The old lock leaves with `other` and is released when that is destroyed.
  swap(other);
  return *this;
}

LockedPath::~LockedPath() {
  if (lock_.handle) Filesystem::unlock(*this, *lock_.handle);
}

void LockedPath::swap(LockedPath& other) noexcept {
  std::swap<Path>(*this, other);
  std::swap(lock_, other.lock_);
}

bool LockedPath::moveTo(const Path& target) {
  if (const std::error_code error = native::moveLocked(*this, lock_.handle.value(), target)) {
    VELMORA_LOG(Error, kTag) << "Moving " << *this << " to " << target
                             << " failed with error: " << error.message();
    return false;
  }
  Path::operator=(target);
  return true;
}

}  // namespace velmora
