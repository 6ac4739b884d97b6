#include "ingest/main/storedbatch.h"

#include <utility>

#include "core/logging/log.h"
#include "core/utils/exceptionhelper.h"

namespace velmora {
namespace {

constexpr char kTag[] = "pipeline";

}  // namespace

bool StoredBatch::read() {
  release();
  if (isRemainder_) return true;
  if (line_.store->balance() == 0) return false;

  std::vector<std::string> records = line_.store->peek(batchSize());
  const std::uint64_t size = records.size();
  events_ = line_.readEvents(std::move(records));
  size_ = size;
  return size_ > 0;
}

void StoredBatch::onDelivered() {
  const std::uint64_t sent = events_.valid.size();
  events_.valid.clear();
  if (!events_.invalid.empty()) handBack({});
  pop();
  line_.record(debug::Item::Event, debug::Action::Sent, debug::Reason::Success, sent);
}

void StoredBatch::doHandleError(std::error_code error) {
  VELMORA_LOG(Error, kTag) << "name=" << line_.name << " err=" << error.message();
  handBack(error);
  isRemainder_ = line_.errorCallback && !(events_.valid.empty() && events_.invalid.empty());
  if (!isRemainder_) pop();
}

void StoredBatch::release() {
  if (!isRemainder_) forget();
  VELMORA_LOG(Trace, kTag) << "Reset state: name=" << line_.name << " batchsize=" << batchSize();
}

void StoredBatch::forget() {
  events_.valid.clear();
  events_.invalid.clear();
  size_ = 0;
  isRemainder_ = false;
}

void StoredBatch::handBack(std::error_code error) {
  if (line_.errorCallback) exceptionSafeWrapper([&] { line_.errorCallback(error, events_); });
}

void StoredBatch::pop() {
  // Forgotten first: if the disk refuses the pop, the records are read and sent once more.
  const std::uint64_t size = size_;
  forget();
  if (size > 0) line_.store->pop(size);
}

}  // namespace velmora
