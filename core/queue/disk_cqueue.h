#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/filesystem/path.h"
#include "core/filesystem/randomaccessfile.h"
#include "core/queue/circularqueueheader.h"
#include "core/queue/fqerror.h"

namespace velmora {

/// A first-in, first-out queue of records in one file; docs/storage-format.md has the layout.
///
/// A push or pop that has returned survives a kill of the process. One that throws has changed
/// nothing, and may be tried again. Failures are `FQException`s. Not thread-safe: the owner
/// serialises every call.
class QueueStorage {
 public:
  /// The bytes of records that a file may grow to hold.
  using MaxCapacity = std::optional<std::uint64_t>;
  static constexpr MaxCapacity kUnbounded = std::nullopt;

  /// An empty queue in place of whatever file is at `path`. A bounded one gets its full size at
  /// once. Throws `file_open_failed`.
  static QueueStorage create(const Path& path, MaxCapacity maxCapacity);

  /// Nothing if the file is missing or invalid; an invalid one is deleted. Writes nothing. Throws
  /// `file_open_failed` if the file is there but cannot be opened.
  static std::optional<QueueStorage> open(const Path& path, MaxCapacity maxCapacity);

  std::uint64_t size() const { return header_.numRecords(); }

  /// Throws `file_limit_exceeded` if there is no room, and `file_corrupt` if the disk refuses.
  void push(std::string_view record);

  /// The `count` oldest records. Requires `count <= size()`. Throws `FQDamageException`.
  std::vector<std::string> peek(std::uint64_t count) const;

  /// Removes the `count` oldest records. Requires `count <= size()`. Throws `FQDamageException`,
  /// and a plain `file_corrupt` if the disk refuses.
  void pop(std::uint64_t count);

  /// Whether every record can be found. Reads through all of them.
  bool isIntact() const;

 private:
  QueueStorage(const Path& path, RandomAccessFile file, MaxCapacity maxCapacity);

  bool validateExistingFile();
  bool initializeNewFile();

  /// Walks over the `count` oldest records, adds them to `records` if given, and gives the header
  /// that is left without them.
  CircularQueueHeader readRecords(std::uint64_t count, std::vector<std::string>* records) const;

  [[nodiscard]] bool resize(std::uint64_t capacity);
  void grow(CircularQueueHeader& header, std::uint64_t size);
  void writeData(std::string_view record, std::uint64_t offset);

  /// Makes `header` the active one, on disk and here, or in neither place.
  [[nodiscard]] bool writeHeader(const CircularQueueHeader& header);

  Path path_;
  RandomAccessFile file_;
  MaxCapacity maxCapacity_;
  std::uint64_t fileSize_ = 0;
  CircularQueueHeader header_;
  std::uint8_t activeSlot_ = 0;
};

}  // namespace velmora
