#pragma once

#include <cstdint>
#include <system_error>

#include "ingest/main/line.h"

namespace velmora {

/// The oldest records of a line's store, from when they are read until they are popped. It alone
/// takes events out of the store. Not thread-safe.
class StoredBatch {
 public:
  explicit StoredBatch(Line& line) : line_(line) {}

  /// Takes the next batch in hand; false if the store has none. What the owner left of a failed
  /// batch comes first.
  bool read();

  const BatchEvents& events() const { return events_; }

  /// The service has accepted the batch: hands its invalid records back and pops it.
  void onDelivered();

  /// The batch has failed for good: hands it back, and pops it if all of it was taken. A line
  /// without an error callback drops it.
  void doHandleError(std::error_code error);

  /// Lets go of the batch, which stays stored. What the owner left of it is remembered.
  void release();

  /// The store has been emptied: nothing of the batch is to be remembered.
  void forget();

 private:
  std::uint64_t batchSize() const { return line_.provider.getConfig()->event.batchSize; }
  void handBack(std::error_code error);
  void pop();

  Line& line_;
  BatchEvents events_;
  /// The records to pop. 0 until all of them are listed in `events_`.
  std::uint64_t size_ = 0;
  /// Whether `events_` is the rest of a batch that the owner could not take back in full.
  bool isRemainder_ = false;
};

}  // namespace velmora
