#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/filesystem/path.h"
#include "core/utils/mutex.h"
#include "ingest/event/manifest.h"
#include "ingest/event/partfilequeue.h"
#include "ingest/event/queue.h"

namespace velmora {

/// A `Queue` in a folder of part files, which a manifest lists; see docs/storage-format.md.
/// Events go into the newest part and leave from the oldest. Only those two are ever kept open.
class EventStore final : public Queue {
 public:
  EventStore(const Path& folder, DiskWarningCallback onDiskWarning, std::string name,
             const StoreLimits& limits);
  ~EventStore() override;

  void push(std::string_view record) override;
  void pop(std::uint64_t count) override;
  std::vector<std::string> peek(std::uint64_t count) override;
  std::uint64_t balance() const override { return balance_; }
  void removeStore() override;

 private:
  PartFileQueue& readPart() { return parts_.front(); }
  PartFileQueue& writePart() { return parts_.back(); }

  void loadEventStoreIfPresent();
  void truncateIfTooManyFiles();
  void removeEventStore();

  void tryPush(std::string_view record);
  void createManifest();
  void startWritePart();

  /// Drops the oldest parts for as long as they are empty, expired or over the budget.
  void purgeEventFiles();
  std::uint64_t measureFolder() const;
  void warnOwner(const char* reason, std::uint64_t count, std::uint64_t folderSize) const;

  /// Opens the first part that holds events, and gives whether there is one.
  bool openReadPart();
  void advanceReadPart();
  void dropReadPart();

  /// Gives the number of events lost.
  std::uint64_t truncateReadPart();

  const Path dir_;
  const DiskWarningCallback diskWarningCallback_;
  const std::string name_;
  const StoreLimits limits_;

  /// Guards everything below; `balance_` may be read without it.
  Mutex mutex_;
  Manifest manifest_;
  /// One for each name of the manifest, in its order.
  std::deque<PartFileQueue> parts_;
  /// The sum of the parts' sizes.
  std::atomic<std::uint64_t> balance_ = 0;
  /// The records of the latest `peek` that still lead the read part: all that `pop` may remove.
  std::uint64_t peeked_ = 0;
};

}  // namespace velmora
