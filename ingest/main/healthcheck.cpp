#include "ingest/main/healthcheck.h"

#include <utility>

#include "core/logging/log.h"
#include "core/utils/exceptionhelper.h"

namespace velmora {
namespace {

constexpr char kTag[] = "healthcheck";

profiler::Sampler makeSampler(const service::config::ingest::Profiler& settings) {
  return {settings.cpuSampleInterval, settings.cpuSampleCount, settings.memorySampleInterval,
          settings.memorySampleCount};
}

}  // namespace

/// Keeps a heartbeat that fails from being the last.
class HealthCheck::RescheduleGuard {
 public:
  explicit RescheduleGuard(HealthCheck& owner) : owner_(owner) {}

  ~RescheduleGuard() {
    try {
      owner_.schedule();
    } catch (...) {
    }
  }

  RescheduleGuard(const RescheduleGuard&) = delete;
  RescheduleGuard& operator=(const RescheduleGuard&) = delete;

 private:
  HealthCheck& owner_;
};

HealthCheck::HealthCheck(const IngestConfigProvider& provider,
                         const debug::CacheStatistics& statistics)
    : provider_(provider),
      statistics_(statistics),
      sampler_(makeSampler(provider.getConfig()->profiler)) {
  VELMORA_LOG(Always, kTag) << "Initializing healthcheck";
}

void HealthCheck::setMetaEventCallback(MetaEventCallback callback) {
  metaEventCallback_ = std::move(callback);
}

void HealthCheck::start() {
  if (!isEnabled()) return;
  sampler_.start();
  engine_.start();
  schedule();
}

void HealthCheck::stop() {
  if (!isEnabled()) return;
  sampler_.stop();
  engine_.stop();
  // The owner's destructor calls this, and has to go on even if the disk refuses the event.
  exceptionSafeWrapper([this] { sendHeartbeat(); });
}

bool HealthCheck::isEnabled() const { return provider_.getConfig()->heartbeat.enabled; }

void HealthCheck::schedule() {
  engine_.schedule(provider_.getConfig()->heartbeat.interval, [this] {
    VELMORA_LOG_SCOPE(Trace, kTag, "timer fire");
    onHealthCheckTimeout();
  });
}

void HealthCheck::onHealthCheckTimeout() {
  VELMORA_LOG_SCOPE(Trace, kTag, "health check timeout");
  const RescheduleGuard guard(*this);
  sendHeartbeat();
}

void HealthCheck::sendHeartbeat() {
  metaEventCallback_(createHeartbeatEvent(statistics_, sampler_.takeSamples()));
}

}  // namespace velmora
