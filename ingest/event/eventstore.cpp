#include "ingest/event/eventstore.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <utility>

#include "core/filesystem/filesystem.h"
#include "core/logging/log.h"
#include "core/types/errors.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/timestamp.h"

namespace velmora {
namespace {

constexpr char kTag[] = "event.store";

/// Ten times as many parts as the budget has room for.
std::uint64_t maxNumFiles(const StoreLimits& limits) {
  constexpr std::uint64_t kFactor = 10;
  constexpr auto kUnlimited = std::numeric_limits<std::uint64_t>::max();
  if (limits.partSize == 0 || limits.folderBudget > kUnlimited / kFactor) return kUnlimited;
  return limits.folderBudget * kFactor / limits.partSize;
}

bool isExpired(const Path& file, std::chrono::milliseconds ttl) {
  using std::chrono::floor;
  using std::chrono::seconds;
  const auto written = file.getModTime();
  return written && *written <= floor<seconds>(getCurrentTime()) - floor<seconds>(ttl);
}

}  // namespace

std::unique_ptr<Queue> makeEventStore(const Path& folder, DiskWarningCallback onDiskWarning,
                                      std::string name, const StoreLimits& limits) {
  return std::make_unique<EventStore>(folder, std::move(onDiskWarning), std::move(name), limits);
}

EventStore::EventStore(const Path& folder, DiskWarningCallback onDiskWarning, std::string name,
                       const StoreLimits& limits)
    : dir_(folder),
      diskWarningCallback_(std::move(onDiskWarning)),
      name_(std::move(name)),
      limits_(limits),
      manifest_(folder) {
  loadEventStoreIfPresent();
}

EventStore::~EventStore() {
  if (balance_ == 0) exceptionSafeWrapper([this] { removeEventStore(); });
}

void EventStore::push(std::string_view record) {
  if (recordSize(record.size()) > limits_.partSize) {
    throw makeVelmoraError(ErrorCode::event_too_big);
  }
  std::unique_lock lock(mutex_);
  tryPush(record);
  const std::uint64_t stored = ++balance_;
  lock.unlock();
  VELMORA_LOG(Info, kTag) << "pushed=1 balance=" << stored << " name=" << name_;
}

std::vector<std::string> EventStore::peek(std::uint64_t count) {
  const std::lock_guard lock(mutex_);
  peeked_ = 0;
  while (openReadPart()) {
    const std::uint64_t batchSize = std::min(count, readPart().size());
    try {
      auto records = readPart().peek(batchSize);
      peeked_ = batchSize;
      return records;
    } catch (const FQDamageException&) {
      const std::uint64_t lost = truncateReadPart();
      VELMORA_LOG(Error, kTag) << "peek failed: truncating fq with num_events=" << lost
                               << " batchSize=" << batchSize;
    }
  }
  return {};
}

void EventStore::pop(std::uint64_t count) {
  const std::lock_guard lock(mutex_);
  if (count == 0 || count > peeked_) {
    VELMORA_LOG(Info, kTag) << "ignore pop=" << count << " name=" << name_;
    return;
  }
  try {
    readPart().pop(count);
    peeked_ -= count;
    balance_ -= count;
  } catch (const FQDamageException&) {
    const std::uint64_t lost = truncateReadPart();
    VELMORA_LOG(Error, kTag) << "pop failed: truncating fq with num_events=" << lost;
  }
  advanceReadPart();
  VELMORA_LOG(Info, kTag) << "popped=" << count << " balance=" << balance() << " name=" << name_;
}

void EventStore::removeStore() {
  const std::lock_guard lock(mutex_);
  removeEventStore();
}

void EventStore::loadEventStoreIfPresent() {
  if (!manifest_.load()) return;
  VELMORA_LOG(Info, kTag) << "Loading eventstore: num_files=" << manifest_.numRecords()
                          << " name=" << name_;
  truncateIfTooManyFiles();
  for (const PartName& name : manifest_.names()) {
    if (parts_.size() > 1) writePart().close();
    parts_.emplace_back(dir_ / name.text, limits_.partSize).open();
    balance_ += writePart().size();
  }
  if (!parts_.empty()) writePart().sealIfDamaged();
  VELMORA_LOG(Info, kTag) << "Loaded eventstore: num_events=" << balance() << " name=" << name_;
}

void EventStore::truncateIfTooManyFiles() {
  const std::uint64_t most = maxNumFiles(limits_);
  if (manifest_.numRecords() <= most) return;
  VELMORA_LOG(Warn, kTag) << "too many files: num_files=" << manifest_.numRecords()
                          << " max_num_files=" << most;
  manifest_.close();
  Filesystem::removeAll(dir_);
}

void EventStore::removeEventStore() {
  const std::uint64_t numEvents = balance_.exchange(0);
  peeked_ = 0;
  parts_.clear();
  manifest_.close();
  if (!dir_.exists()) return;

  VELMORA_LOG(Info, kTag) << "Delete eventstore: num_events=" << numEvents << " name=" << name_;
  Filesystem::removeAll(dir_);
}

void EventStore::tryPush(std::string_view record) {
  if (!manifest_.isOpen()) createManifest();
  // A part whose file could not be created stays the write part, so failures pile up no names.
  if (!parts_.empty() && writePart().push(record)) return;

  startWritePart();
  if (!writePart().push(record)) throw makeVelmoraError(ErrorCode::event_too_big);
}

void EventStore::createManifest() {
  manifest_.create();
  VELMORA_LOG(Info, kTag) << "Created eventstore: num_files=" << manifest_.numRecords()
                          << " name=" << name_;
}

void EventStore::startWritePart() {
  purgeEventFiles();
  if (!manifest_.isOpen() || !manifest_.exists()) createManifest();

  const PartName name = manifest_.addName();
  parts_.emplace_back(dir_ / name.text, limits_.partSize);
  if (parts_.size() > 2) parts_[parts_.size() - 2].close();
}

void EventStore::purgeEventFiles() {
  const std::uint64_t startSize = measureFolder();
  std::uint64_t folderSize = startSize;
  std::uint64_t droppedFiles = 0;
  std::uint64_t emptyFiles = 0;
  std::uint64_t expiredEvents = 0;
  std::uint64_t overflowEvents = 0;

  for (; !parts_.empty(); ++droppedFiles) {
    const PartFileQueue& part = readPart();
    if (part.size() == 0) {
      ++emptyFiles;
    } else if (isExpired(part.path(), limits_.ttl)) {
      expiredEvents += part.size();
    } else if (folderSize > limits_.folderBudget) {
      overflowEvents += part.size();
    } else {
      break;
    }
    folderSize -= std::min(folderSize, part.path().getFileSize().value_or(0));
    dropReadPart();
  }
  if (droppedFiles == 0) return;

  VELMORA_LOG(Warn, kTag) << "dropped files=" << droppedFiles
                          << " num_events=" << expiredEvents + overflowEvents
                          << " ttl=" << limits_.ttl.count() << "ms name=" << name_;
  warnOwner("Empty", emptyFiles, startSize);
  warnOwner("Expire", expiredEvents, startSize);
  warnOwner("Overflow", overflowEvents, startSize);
}

std::uint64_t EventStore::measureFolder() const {
  std::uint64_t size = 0;
  Filesystem::listDirectory(dir_, [&](const std::string& name) {
    if (name != Manifest::kFileName) size += (dir_ / name).getFileSize().value_or(0);
    return true;
  });
  return size;
}

void EventStore::warnOwner(const char* reason, std::uint64_t count,
                           std::uint64_t folderSize) const {
  if (count == 0 || !diskWarningCallback_) return;
  exceptionSafeWrapper([&] { diskWarningCallback_(name_, reason, count, folderSize); });
}

bool EventStore::openReadPart() {
  while (balance_ > 0) {
    advanceReadPart();
    // The file may have been lost or damaged since its events were counted.
    const std::uint64_t counted = readPart().size();
    readPart().open();
    balance_ = balance_ - counted + readPart().size();
    if (readPart().size() > 0) return true;
  }
  return false;
}

// The part of a drained store stays, to be filled again.
void EventStore::advanceReadPart() {
  while (balance_ > 0 && readPart().size() == 0) dropReadPart();
}

void EventStore::dropReadPart() {
  peeked_ = 0;
  balance_ -= readPart().size();
  // The file goes before its name, so a crash leaves no file that is not listed.
  readPart().remove();
  parts_.pop_front();
  manifest_.dropFirstName();
}

std::uint64_t EventStore::truncateReadPart() {
  const std::uint64_t lost = readPart().size();
  peeked_ = 0;
  balance_ -= lost;
  readPart().truncate();
  return lost;
}

}  // namespace velmora
