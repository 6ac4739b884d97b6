/*
 * Counts what becomes of events and requests, in a flat array of counters for each namespace. The
 * instance's own namespace uses atomics, and other namespaces share a map under a mutex. A
 * snapshot joins the two into one map.
 */
#include "ingest/event/statistics.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/types/errors.h"
#include "core/types/names.h"

namespace velmora::debug {
namespace {

// The three tables keep the order of their enums, so a new value needs its name at the same
// position.
constexpr std::string_view kItemNames[] = {"event", "http"};
constexpr std::string_view kActionNames[] = {"saved", "rejected", "discarded", "sent", "request"};
constexpr std::string_view kReasonNames[] = {"success",    "error",    "validation", "opt-out",
                                             "decryption", "filesize", "payloadsize"};

constexpr std::string_view kUnknown = "unknown";

}  // namespace

std::string_view itemToString(Item item) { return nameOf(item, kItemNames).value_or(kUnknown); }

std::string_view actionToString(Action action) {
  return nameOf(action, kActionNames).value_or(kUnknown);
}

std::string_view reasonToString(Reason reason) {
  return nameOf(reason, kReasonNames).value_or(kUnknown);
}

Reason reasonForError(const std::error_code& error) {
  if (error == ErrorCode::invalid_json || error == ErrorCode::invalid_event_format) {
    return Reason::Validation;
  }
  if (error == ErrorCode::opt_out) return Reason::OptOut;
  if (error == ErrorCode::event_too_big) return Reason::PayloadSize;
  return Reason::Error;
}

CacheStatistics::CacheStatistics(std::string name, const StoredEvents& stored)
    : name_(std::move(name)) {
  // For Auth the counter is ((2 * 2 + 0) * 5 + 0) * 7 + 0 = 140.
  for (const PipelineKind kind : kPipelineKinds) {
    record(name_, kind, Item::Event, Action::Saved, Reason::Success,
           stored[static_cast<std::size_t>(kind)]);
  }
}

void CacheStatistics::record(std::string_view nameSpace, PipelineKind kind, Item item,
                             Action action, Reason reason, std::uint64_t count) {
  const std::size_t index = counterIndex(kind, item, action, reason);
  if (nameSpace == name_) {
    // Relaxed order is enough, as no other data is published through a counter.
    own_.at(index).fetch_add(count, std::memory_order_relaxed);
    return;
  }
  const std::lock_guard lock(mutex_);
  // A namespace seen for the first time starts with all counters at 0.
  others_[std::string(nameSpace)].at(index) += count;
}

CacheStatistics::Snapshot CacheStatistics::takeSnapshot() const {
  Snapshot snapshot;
  {
    const std::lock_guard lock(mutex_);
    snapshot = others_;
  }
  // The own name is not a key of others_, since record sends it to own_. These counters are read
  // one by one while others may add, so they need not show a single moment.
  std::ranges::copy(own_, snapshot[name_].begin());
  return snapshot;
}

}  // namespace velmora::debug
