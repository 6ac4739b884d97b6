#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/mutex.h"
#include "ingest/main/ingestinstance.h"
#include "ingest/session/readwritelock.h"

namespace velmora {

/// Owns the instances that run. No two have the same configuration GUID. Thread-safe.
///
/// A handle is the address of an instance, and is only followed once it has been found here. An
/// instance is not stopped while it is being visited; a visit must not use the table again.
class InstanceTable {
 public:
  /// The running instance of `configGuid`, or else a new one. Visits wait while it is built, so it
  /// misses no change: either it reads the new value from `context`, or it is visited afterwards.
  IngestInstance* start(IngestContext& context, const std::string& configGuid,
                        std::string_view commonData, IngestErrorCallback errorCallback);

  /// Destroys an instance, or throws `ErrorCode::ingest_instance_not_found`. That may wait for a
  /// request in flight, but visits go on meanwhile.
  void stop(const IngestInstance* handle);
  void stopAll();

  /// Throws `ErrorCode::ingest_instance_not_found` for an unknown handle.
  template <typename Visit>
  void visit(const IngestInstance* handle, const Visit& visit) {
    const ReadWriteLock::ReadGuard guard(instancesLock_);
    visit(**find(handle));
  }

  /// Visits the oldest instance, if there is any.
  template <typename Visit>
  void visitFirst(const Visit& visit) {
    const ReadWriteLock::ReadGuard guard(instancesLock_);
    if (!instances_.empty()) visit(*instances_.front());
  }

  template <typename Visit>
  void visitAll(const Visit& visit) {
    const ReadWriteLock::ReadGuard guard(instancesLock_);
    for (const auto& instance : instances_) visit(*instance);
  }

 private:
  using Instances = std::vector<std::unique_ptr<IngestInstance>>;

  /// Requires `instancesLock_`. Throws if there is no such instance.
  Instances::iterator find(const IngestInstance* handle);

  /// Held through a whole start or stop, so that an instance has let go of its folder before its
  /// successor looks for one. Taken before `instancesLock_`.
  Mutex changeMutex_;

  ReadWriteLock instancesLock_;
  Instances instances_;  // Guarded by instancesLock_.
};

}  // namespace velmora
