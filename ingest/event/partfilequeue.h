#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/filesystem/path.h"
#include "core/queue/disk_cqueue.h"

namespace velmora {

/// One part of an event store. Remembers how many events it holds while its file is closed, and
/// has no file at all until it is written to. Failures are `FQException`s. Not thread-safe.
class PartFileQueue {
 public:
  PartFileQueue(const Path& path, std::uint64_t partSize) : path_(path), partSize_(partSize) {}

  const Path& path() const { return path_; }
  std::uint64_t size() const { return size_; }

  /// Opens the file, unless it is open, and takes `size` from it. A missing or invalid one counts
  /// as empty.
  void open();
  void close() { file_.reset(); }

  /// Lets a part whose records cannot all be found take no more: they would be lost with it.
  void sealIfDamaged();

  /// False if the part is full or sealed. Creates the file if none is open, so the part must not
  /// have been closed with events in it.
  [[nodiscard]] bool push(std::string_view record);

  // As in `QueueStorage`. Both require an open file.
  std::vector<std::string> peek(std::uint64_t count) const { return file_->peek(count); }
  void pop(std::uint64_t count);

  /// Gives up the events of a damaged part, which can then be written again.
  void truncate();

  /// Deletes the file of a part that leaves the store.
  void remove();

 private:
  void deleteFile();

  Path path_;
  std::uint64_t partSize_;
  std::optional<QueueStorage> file_;
  std::uint64_t size_ = 0;
  bool sealed_ = false;
};

}  // namespace velmora
