#pragma once

#include <functional>

#include "core/profiler/sampler.h"
#include "core/utils/taskengine.h"
#include "ingest/event/metaevent.h"
#include "ingest/event/statistics.h"
#include "service/config/ingestconfigprovider.h"

namespace velmora {

/// Sends the heartbeats of an ingest instance: its statistics, and what the process has used of
/// CPU and memory since the heartbeat before. The owner serialises every call.
///
/// `start` and `stop` do nothing while heartbeats are disabled. Destruction sends no heartbeat.
class HealthCheck {
 public:
  /// Called on a timer thread, and by `stop`; never twice at once. What it throws is logged.
  using MetaEventCallback = std::function<void(MetaEvent)>;

  /// Both arguments must outlive the health check. The profiler's settings are read only here.
  HealthCheck(const IngestConfigProvider& provider, const debug::CacheStatistics& statistics);

  /// Must precede `start`.
  void setMetaEventCallback(MetaEventCallback callback);

  void start();

  /// Waits for a heartbeat that is being sent, then sends the last one on the calling thread.
  void stop();

 private:
  class RescheduleGuard;

  bool isEnabled() const;
  void schedule();
  void onHealthCheckTimeout();
  void sendHeartbeat();

  const IngestConfigProvider& provider_;
  MetaEventCallback metaEventCallback_;
  const debug::CacheStatistics& statistics_;
  profiler::Sampler sampler_;
  /// Last, so that it stops before anything that a heartbeat uses is gone.
  TaskEngine engine_{TaskEngine::Form::Plain};
};

}  // namespace velmora
