#include "host/eventcache.h"

#include <limits>
#include <utility>

#include "core/utils/lifetime.h"

namespace velmora::host {

PVEventCache& PVEventCache::instance() {
  static Immortal<PVEventCache> cache;
  return *cache;
}

void PVEventCache::closeAtExit() {
  // Even if work was cut off, as on Windows it is by any request in flight: these events exist
  // nowhere else, and what a submission changes is behind locks that notice an ended owner.
  static const AtExit close([] { instance().closeAll(); });
}

std::optional<int> PVEventCache::create(CachedEventTexts texts) {
  const bool nameless = texts.workflow.empty() && texts.subcategory.empty() && texts.type.empty() &&
                        texts.subtype.empty();
  const std::lock_guard lock(mutex_);
  if (closed_ || nameless || lastId_ == std::numeric_limits<int>::max()) return std::nullopt;

  auto event = std::make_unique<PVInMemoryCachedEvent>(++lastId_, std::move(texts));
  const int id = event->getId();
  events_.emplace(id, std::move(event));
  return id;
}

void PVEventCache::updateCustomColumn(int id, const char* key, const char* value) {
  const std::lock_guard lock(mutex_);
  if (const auto found = events_.find(id); found != events_.end()) {
    found->second->updateCustomColumn(key, value);
  }
}

void PVEventCache::submitArchived(int id) {
  const std::lock_guard lock(mutex_);
  if (const auto entry = events_.extract(id)) entry.mapped()->submit();
}

void PVEventCache::closeAll() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  for (const auto& [id, event] : events_) event->submit();
  events_.clear();
}

}  // namespace velmora::host
