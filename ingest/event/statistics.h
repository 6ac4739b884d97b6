#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "core/utils/mutex.h"
#include "ingest/event/pipelinekind.h"

namespace velmora::debug {

enum class Item { Event, Http };
enum class Action { Saved, Rejected, Discarded, Sent, Request };
enum class Reason { Success, Error, Validation, OptOut, Decryption, FileSize, PayloadSize };

inline constexpr std::array kItems = {Item::Event, Item::Http};
inline constexpr std::array kActions = {Action::Saved, Action::Rejected, Action::Discarded,
                                        Action::Sent, Action::Request};
inline constexpr std::array kReasons = {Reason::Success,    Reason::Error,      Reason::Validation,
                                        Reason::OptOut,     Reason::Decryption, Reason::FileSize,
                                        Reason::PayloadSize};

std::string_view itemToString(Item item);
std::string_view actionToString(Action action);
std::string_view reasonToString(Reason reason);

/// The reason under which an event that was refused with `error` is counted.
Reason reasonForError(const std::error_code& error);

/// The position of one counter among those of a namespace.
constexpr std::size_t counterIndex(PipelineKind kind, Item item, Action action, Reason reason) {
  auto index = static_cast<std::size_t>(kind);
  index = index * kItems.size() + static_cast<std::size_t>(item);
  index = index * kActions.size() + static_cast<std::size_t>(action);
  return index * kReasons.size() + static_cast<std::size_t>(reason);
}

/// What became of the events and requests of one ingest instance since it started. Thread-safe.
///
/// Counters are kept by namespace: the name of the instance folder that the events belong to. That
/// is the instance's own, or that of an orphan which it drains.
class CacheStatistics {
 public:
  static constexpr std::size_t kCounters =
      kPipelineKinds.size() * kItems.size() * kActions.size() * kReasons.size();

  /// Indexed by `counterIndex`.
  using Counts = std::array<std::uint64_t, kCounters>;
  using Snapshot = std::map<std::string, Counts, std::less<>>;
  /// In the order of `kPipelineKinds`.
  using StoredEvents = std::array<std::uint64_t, kPipelineKinds.size()>;

  /// `name` is the instance's own namespace, where the `stored` events count as saved.
  explicit CacheStatistics(std::string name, const StoredEvents& stored = {});

  const std::string& name() const { return name_; }

  /// Adds `count` to a counter. Neither locks nor allocates for the instance's own namespace.
  void record(std::string_view nameSpace, PipelineKind kind, Item item, Action action,
              Reason reason, std::uint64_t count);

  /// The totals so far; the instance's own namespace is always among them. Resets nothing.
  Snapshot takeSnapshot() const;

 private:
  const std::string name_;
  std::array<std::atomic<std::uint64_t>, kCounters> own_{};

  mutable Mutex mutex_;
  Snapshot others_;  // Guarded by mutex_.
};

}  // namespace velmora::debug
