#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "service/config/ingestconfigprovider.h"
#include "service/config/sessionconfigprovider.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::eventually;

/// Numbers its configurations in their batch size, and asks for a quick refresh until the third.
class IngestConfigProviderTest : public testing::Test {
 protected:
  IngestConfigProvider::Config fetch(const std::string& configGuid) {
    IngestConfigProvider::Config config;
    config.setup.project = configGuid;
    config.event.batchSize = ++fetches;
    if (fetches == failingFetch) throw std::runtime_error("no configuration");
    if (fetches < 3) config.config.ttl = 1ms;
    return config;
  }

  test::LogCapture log;
  std::atomic<int> fetches = 0;
  std::atomic<int> changes = 0;
  int failingFetch = 0;
  IngestConfigProvider provider{"guid", [this](const auto& guid) { return fetch(guid); },
                                [this] { ++changes; }};
};

TEST_F(IngestConfigProviderTest, RefreshesAtThePeriodThatItLastFetched) {
  const auto first = provider.getConfig();
  EXPECT_EQ(first->setup.project, "guid");
  EXPECT_EQ(changes, 0);

  provider.start();
  provider.start();
  ASSERT_TRUE(eventually([&] {
    return log.contains("configprovider: Schedule update for configGuid=guid after 86400000 ms");
  }));
  EXPECT_EQ(log.count("Schedule update"), 3u);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(provider.getConfig()->event.batchSize, 3u);
  EXPECT_EQ(first->event.batchSize, 1u);
}

TEST_F(IngestConfigProviderTest, AFailedFetchKeepsTheConfigurationAndEndsTheRefreshing) {
  failingFetch = 2;
  provider.start();
  ASSERT_TRUE(eventually([&] { return log.contains("no configuration"); }));
  EXPECT_EQ(provider.getConfig()->event.batchSize, 1u);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(log.count("Schedule update"), 1u);

  provider.stop();
  provider.start();
  EXPECT_TRUE(eventually([&] { return changes == 1; }));
}

TEST(SessionConfigProviderTest, StopWaitsForTheRefreshAndArmsNoOther) {
  test::Gate gate;
  std::atomic<int> changes = 0;
  SessionConfigProvider::Config config;
  config.config.ttl = 1ms;
  config.log.level = LogLevel::Trace;
  SessionConfigProvider provider([&] { return config; },
                                 [&] {
                                   gate.pass();
                                   ++changes;
                                 });
  const test::LogCapture log;
  provider.start();
  ASSERT_TRUE(gate.reached());
  const std::jthread opener([&] {
    EXPECT_TRUE(eventually([&] { return log.contains("active tasks"); }));
    gate.open();
  });
  provider.stop();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(log.contains("engine stopped; skip schedule"));
}

TEST(SessionConfigProviderTest, EveryFetchConfiguresTheLoggerAndARestartFetchesAtOnce) {
  struct Recorder : Logger {
    Recorder() : Logger(LogLevel::Off) {}
    void log(LogLevel, const char*, const SourceSite&, std::string_view) override {}
    void configure(const LogSettings& given) override { settings = given; }
    LogSettings settings;
  };
  const LoggerGuard guard(std::make_unique<Recorder>());
  const auto& logger = static_cast<Recorder&>(*getLogger());

  SessionConfigProvider::Config config;
  int changes = 0;
  SessionConfigProvider provider([&] { return config; }, [&] { ++changes; });
  EXPECT_EQ(logger.getLevel(), LogLevel::Info);

  config.log = {"host", LogLevel::Warn};
  config.filerotation = {1, 2ms, 3};
  provider.restart();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(*provider.getConfig(), config);
  EXPECT_EQ(logger.getLevel(), LogLevel::Warn);
  EXPECT_THAT(logger.settings, testing::FieldsAre("host", 1u, 3u, 2ms));
}

TEST(SessionConfigProviderTest, GivesAnEndpointWithoutASchemeHttps) {
  SessionConfigProvider::Config config;
  config.identity.endpoint[Environment::Prod].urn = "id.test/v1";
  config.permission.endpoint[Environment::Stage].urn = "http://flag.test/";
  SessionConfigProvider provider([&] { return config; }, {});
  provider.restart();
  EXPECT_EQ(provider.getIdentityEndpoint(Environment::Prod), "https://id.test/v1");
  EXPECT_EQ(provider.getPermissionEndpoint(Environment::Stage), "http://flag.test/");
  EXPECT_THROW(provider.getIdentityEndpoint(static_cast<Environment>(7)), std::out_of_range);
}

}  // namespace
}  // namespace velmora
