#include "ingest/session/instancetable.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/types/errors.h"

namespace velmora {

IngestInstance* InstanceTable::start(IngestContext& context, const std::string& configGuid,
                                     std::string_view commonData,
                                     IngestErrorCallback errorCallback) {
  const std::lock_guard change(changeMutex_);
  const ReadWriteLock::WriteGuard guard(instancesLock_);
  for (const auto& instance : instances_) {
    if (instance->getConfigGuid() == configGuid) return instance.get();
  }
  instances_.push_back(makeIngestInstance(context, configGuid, commonData, errorCallback));
  return instances_.back().get();
}

void InstanceTable::stop(const IngestInstance* handle) {
  const std::lock_guard change(changeMutex_);
  std::unique_ptr<IngestInstance> stopped;  // Goes after the guard.
  const ReadWriteLock::WriteGuard guard(instancesLock_);
  const auto entry = find(handle);
  stopped = std::move(*entry);
  instances_.erase(entry);
}

void InstanceTable::stopAll() {
  const std::lock_guard change(changeMutex_);
  Instances stopped;  // Go after the guard.
  const ReadWriteLock::WriteGuard guard(instancesLock_);
  stopped.swap(instances_);
}

InstanceTable::Instances::iterator InstanceTable::find(const IngestInstance* handle) {
  const auto entry = std::find_if(instances_.begin(), instances_.end(),
                                  [&](const auto& instance) { return instance.get() == handle; });
  if (entry == instances_.end()) throw makeVelmoraError(ErrorCode::ingest_instance_not_found);
  return entry;
}

}  // namespace velmora
