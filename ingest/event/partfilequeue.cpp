/*
 * Keeps one part of an event store in a disk queue, with a count beside it that outlasts the
 * closing of the file. Opening takes the count from the file, while push and pop change it only
 * after the file has accepted the change. Both ways of giving up the part end in deleteFile, which
 * resets all state.
 */
#include "ingest/event/partfilequeue.h"

#include "core/filesystem/filesystem.h"
#include "core/logging/log.h"

namespace velmora {
namespace {

constexpr char kTag[] = "event.store";

}  // namespace

void PartFileQueue::open() {
  if (!file_) file_ = QueueStorage::open(path_, partSize_);
  size_ = file_ ? file_->size() : 0;
}

// With no file open this clears the seal.
void PartFileQueue::sealIfDamaged() { sealed_ = file_ && !file_->isIntact(); }

bool PartFileQueue::push(std::string_view record) {
  if (sealed_) return false;
  if (!file_) file_ = QueueStorage::create(path_, partSize_);
  try {
    file_->push(record);
  } catch (const FQException& error) {
    if (error.code() == FQErrorCode::file_limit_exceeded) return false;
    throw;
  }
  ++size_;
  return true;
}

void PartFileQueue::pop(std::uint64_t count) {
  file_->pop(count);
  size_ -= count;
}

void PartFileQueue::truncate() {
  // Logged first, because deleteFile sets the count to 0.
  VELMORA_LOG(Warn, kTag) << "truncate file loses num_events=" << size_ << " path=" << path_;
  deleteFile();
}

void PartFileQueue::remove() {
  VELMORA_LOG_AT(size_ > 0 ? LogLevel::Warn : LogLevel::Debug, kTag, VELMORA_HERE)
      << "remove file loses num_events=" << size_ << " path=" << path_;
  deleteFile();
}

void PartFileQueue::deleteFile() {
  close();
  size_ = 0;
  sealed_ = false;
  Filesystem::remove(path_);
}

}  // namespace velmora
