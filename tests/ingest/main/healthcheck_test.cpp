#include "ingest/main/healthcheck.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/types/errors.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::eventually;

class HealthCheckTest : public testing::Test {
 protected:
  /// `afterHeartbeat` runs inside the callback.
  void start(const std::function<void()>& afterHeartbeat = [] {}) {
    const auto fetch = [this](const std::string&) {
      const std::lock_guard lock(mutex);
      return config;
    };
    provider.emplace("guid", fetch, nullptr);
    check.emplace(*provider, statistics);
    check->setMetaEventCallback([this, afterHeartbeat](const MetaEvent& event) {
      {
        const std::lock_guard lock(mutex);
        heartbeats.push_back(nlohmann::json::parse(event.json));
      }
      afterHeartbeat();
    });
    check->start();
  }

  std::size_t sent() {
    const std::lock_guard lock(mutex);
    return heartbeats.size();
  }

  test::LogCapture log;
  test::Gate gate;
  std::mutex mutex;
  IngestConfigProvider::Config config;
  std::vector<nlohmann::json> heartbeats;
  debug::CacheStatistics statistics{"3"};
  std::optional<IngestConfigProvider> provider;
  std::optional<HealthCheck> check;
};

TEST_F(HealthCheckTest, AShortLifeHasOneHeartbeatWithTheClosingSamplesAndTheLatestCounts) {
  config.profiler = {1h, 1, 2h, 1};
  start();
  statistics.record("3", PipelineKind::Auth, debug::Item::Event, debug::Action::Rejected,
                    debug::Reason::Validation, 2);
  check->stop();
  check.reset();

  ASSERT_EQ(sent(), 1u);
  auto& heartbeat = heartbeats[0];
  EXPECT_EQ(heartbeat["entity.debug"]["cache"]["3"]["auth"]["event"]["rejected"]["validation"], 2);
  EXPECT_EQ(heartbeat["entity.perf"]["cpu_sampling"]["interval"], 3'600'000);
  EXPECT_EQ(heartbeat["entity.perf"]["memory_sampling"]["interval"], 7'200'000);
  EXPECT_TRUE(log.contains("always: healthcheck: Initializing healthcheck"));
}

TEST_F(HealthCheckTest, NeitherSamplesNorSendsWhenDisabled) {
  config.heartbeat.enabled = false;
  config.heartbeat.interval = 0ms;
  start();
  check->stop();
  check.reset();

  EXPECT_EQ(sent(), 0u);
  EXPECT_FALSE(log.contains("Started Sampler"));
}

TEST_F(HealthCheckTest, PeriodicHeartbeatsCarryTheSamplesOfARunningSampler) {
  config.heartbeat.interval = 1ms;
  config.profiler.cpuSampleInterval = 1ms;
  start();

  EXPECT_TRUE(eventually([&] {
    const std::lock_guard lock(mutex);
    return std::ranges::any_of(heartbeats, [](auto& beat) { return beat.contains("entity.perf"); });
  }));
}

TEST_F(HealthCheckTest, ARefusedHeartbeatIsLoggedAndHoldsUpNeitherTheNextNorTheStop) {
  config.heartbeat.interval = 1ms;
  start([] { throw makeVelmoraError(ErrorCode::disk_full); });
  ASSERT_TRUE(eventually([&] { return sent() >= 3; }));

  EXPECT_NO_THROW(check->stop());
  EXPECT_EQ(log.count("disk_full"), sent());
  EXPECT_EQ(log.count("trace: healthcheck: End health check timeout"), sent() - 1);
}

TEST_F(HealthCheckTest, TheLastHeartbeatWaitsForOneThatIsBeingSent) {
  config.heartbeat.interval = 1ms;
  std::atomic<int> sending = 0;
  start([&] {
    EXPECT_EQ(++sending, 1);
    gate.pass();
    --sending;
  });
  ASSERT_TRUE(gate.reached());

  std::jthread stopper([&] { check->stop(); });
  EXPECT_TRUE(eventually([&] { return log.contains("Stopped Sampler"); }));
  EXPECT_FALSE(eventually([&] { return sent() > 1; }, 1s));
  gate.open();
  stopper.join();
  EXPECT_GE(sent(), 2u);
}

TEST_F(HealthCheckTest, ARefreshedIntervalHoldsFromTheNextHeartbeatOn) {
  config.heartbeat.interval = 1ms;
  config.config.ttl = 1ms;
  start([&] { gate.pass(); });
  ASSERT_TRUE(gate.reached());
  {
    const std::lock_guard lock(mutex);
    config.heartbeat.interval = 1h;
  }
  provider->start();
  ASSERT_TRUE(eventually([&] { return provider->getConfig()->heartbeat.interval == 1h; }));
  gate.open();

  EXPECT_FALSE(eventually([&] { return sent() > 1; }, 1s));
}

}  // namespace
}  // namespace velmora
