#pragma once

#include <cstdint>

namespace velmora {

/// What stands in front of each record's bytes.
using RecordLength = std::uint32_t;

/// What a record of `length` bytes takes on disk.
constexpr std::uint64_t recordSize(std::uint64_t length) { return sizeof(RecordLength) + length; }

/// Where the records of a queue file lie, field for field as it is stored; see
/// docs/storage-format.md. Offsets count from the start of the data area, and every `size` below
/// is a `recordSize`.
struct CircularQueueHeader {
  /// The records from `headOffset` on, up to where the tail has wrapped to offset 0.
  std::uint64_t headSegmentCount = 0;
  /// All records of the circular area.
  std::uint64_t recordCount = 0;
  std::uint64_t appendCount = 0;
  std::uint64_t headOffset = 0;
  std::uint64_t tailOffset = 0;
  /// The end of the circular area, and the start of the append area.
  std::uint64_t circularEnd = 0;
  std::uint64_t appendTail = 0;
  std::uint64_t capacity = 0;

  struct WritePosition {
    std::uint64_t offset;
    /// `capacity` has to grow by at least the record's size first.
    bool mustGrow;
  };

  std::uint64_t numRecords() const { return recordCount + appendCount; }

  /// Whether pushes and pops can have led to these values, in a data area of `dataSize` bytes or
  /// fewer. Everything below requires it.
  bool isSound(std::uint64_t dataSize) const;

  /// The offset that the records of the head segment cannot reach beyond.
  std::uint64_t headSegmentLimit() const;

  /// Whether the oldest record can have this size.
  bool fitsAtHead(std::uint64_t size) const;

  /// Where the next record goes. May wrap the tail, so `commitPush` follows on the same object.
  WritePosition nextWritePosition(std::uint64_t size);

  void commitPush(std::uint64_t size);

  /// Requires a record, and `fitsAtHead(size)`.
  void commitPop(std::uint64_t size);

 private:
  bool isAppending() const { return circularEnd < capacity; }
  bool endsAtTail() const;

  /// Makes the records of the append area those of a circular area that spans the whole file.
  void normalize();
};

}  // namespace velmora
