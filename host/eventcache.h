#pragma once

#include <map>
#include <memory>
#include <optional>

#include "core/utils/mutex.h"
#include "host/cachedevent.h"

namespace velmora::host {

/// The events that the host has opened and not yet submitted, by id. Thread-safe.
class PVEventCache {
 public:
  /// The cache of the process.
  static PVEventCache& instance();

  /// Has that cache closed when the process exits. Call it only once the engine's session exists:
  /// what was arranged last runs first, and the session must still be there to take the events.
  static void closeAtExit();

  /// The id of the new event, from 1. Nothing if the four names are all empty or the cache is
  /// closed.
  std::optional<int> create(CachedEventTexts texts);

  /// Neither text is null. An unknown id is ignored.
  void updateCustomColumn(int id, const char* key, const char* value);

  /// The event is gone afterwards, accepted or not. An unknown id is ignored.
  void submitArchived(int id);

  /// Submits every event, oldest first. The cache then stays empty for good.
  void closeAll();

 private:
  /// Guards everything below. Held during a submission, so that `closeAll` waits for it.
  Mutex mutex_;
  std::map<int, std::unique_ptr<IPVCachedEvent>> events_;
  int lastId_ = 0;
  bool closed_ = false;
};

}  // namespace velmora::host
