#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Path;

/// The stored events of one line, first in, first out. Records are opaque bytes.
///
/// Thread-safe. Any thread may push, but there is one reader: `pop` refers to the latest `peek`.
/// A disk that fails shows as an `FQException`, which is a `std::system_error`.
class Queue {
 public:
  /// Deletes the store's folder if no event is left in it.
  virtual ~Queue() = default;

  /// Once this has returned, the record survives a kill of the process. If it throws, the record
  /// is not stored and those that were still are. Throws `ErrorCode::event_too_big` for a record
  /// that no part file could hold.
  virtual void push(std::string_view record) = 0;

  /// Removes the `count` oldest records, which the latest `peek` gave. Removes nothing if they
  /// have been dropped since, by a purge or by `removeStore`. If it throws, they are still stored.
  virtual void pop(std::uint64_t count) = 0;

  /// The oldest records, which stay stored: at most `count`, and fewer where a part file ends.
  /// Damaged part files are dropped on the way, so there may be none although `balance` was not 0.
  virtual std::vector<std::string> peek(std::uint64_t count) = 0;

  /// The number of stored records. Takes no lock and touches no file.
  virtual std::uint64_t balance() const = 0;

  /// Deletes all records and the folder. The next push starts afresh.
  virtual void removeStore() = 0;
};

/// Told what a store dropped to make room. `reason` is "Empty", with a count of part files, or
/// "Expire" or "Overflow", with a count of lost events. `folderSize` is the size in bytes of the
/// part files before the purge.
///
/// Runs inside `push`, under the store's lock: it must not call that store. May be empty.
using DiskWarningCallback = std::function<void(const std::string& name, const std::string& reason,
                                               std::uint64_t count, std::uint64_t folderSize)>;

struct StoreLimits {
  /// The bytes of records that one part file holds; a record takes 4 more than its length.
  std::uint64_t partSize;
  /// The bytes of part files beyond which the oldest are dropped.
  std::uint64_t folderBudget;
  /// The time after its last write at which a part file is dropped.
  std::chrono::milliseconds ttl;
};

/// The store in `folder`, with the events that an earlier one left there. Needs no free space and
/// creates nothing before the first push. `name` shows in the log and in disk warnings.
///
/// Nobody else may use the folder while the store lives. Throws `FQException` if a file of the
/// store is there but cannot be opened.
std::unique_ptr<Queue> makeEventStore(const Path& folder, DiskWarningCallback onDiskWarning,
                                      std::string name, const StoreLimits& limits);

}  // namespace velmora
