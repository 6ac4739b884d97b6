#include "ingest/session/velmora.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/log.h"
#include "ingest/session/session.h"
#include "tests/support/enginehost.h"
#include "tests/support/environment.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::eventually;
using testing::ElementsAre;

int setConfig(const char* configGuid, ConfigKey key, const std::string& value) {
  return velmora_setConfig(configGuid, static_cast<int>(key), value.c_str());
}

int setIngestConfig(const char* configGuid, const char* project, const char* apiKey) {
  return velmora_setIngestConfig(configGuid, 0, project, apiKey, 0, 2, 1);
}

int start(const char* configGuid, const char* commonData) {
  IngestInstance* handle = nullptr;
  return velmora_ingest_start(configGuid, commonData, nullptr, &handle);
}

SessionConfigProvider::Config configInForce() {
  return *Session::instance().getConfigProvider().getConfig();
}

TEST(CInterfaceTest, RefusesBadArgumentsBeforeItDoesAnything) {
  int notAnInstance = 0;
  auto* const handle = reinterpret_cast<IngestInstance*>(&notAnInstance);
  const struct {
    std::string complaint;
    std::function<int()> call;
    int result = 4;
  } cases[] = {
      {"setAccessToken: accessToken=(nullptr)", [] { return velmora_setAccessToken(nullptr); }},
      {"setKvrProfile: kvrProfile=(nullptr)", [] { return velmora_setKvrProfile(nullptr); }},
      {"getSession: sessionGuid=(nullptr)", [] { return velmora_getSession(nullptr); }},
      {"setConfig: value=(nullptr)", [] { return velmora_setConfig("g", 24, nullptr); }},
      {"setConfig: value=", [] { return velmora_setConfig("g", 99, ""); }},
      {"unknown config key=44", [] { return velmora_setConfig("g", 44, "1"); }},
      {"unknown config key=-1", [] { return velmora_setConfig("g", -1, "1"); }},
      {"setIngestConfig: configGuid=(nullptr)", [] { return setIngestConfig(nullptr, "", ""); }},
      {"setIngestConfig: configGuid=", [] { return setIngestConfig("", "p", "k"); }},
      {"setIngestConfig: project=", [] { return setIngestConfig("g", "", nullptr); }},
      {"setIngestConfig: apiKey=(nullptr)", [] { return setIngestConfig("g", "p", nullptr); }},
      {"setIngestConfig: apiKey=", [] { return setIngestConfig("g", "p", ""); }},
      {"ingest start for config=(nullptr)", [] { return start(nullptr, "{}"); }},
      {"ingest start for pInstance=nullptr",
       [] { return velmora_ingest_start("g", "[]", nullptr, nullptr); }},
      {"ingest start for commonData=[]", [] { return start("g", "[]"); }, 2},
      {"ingest start for commonData=", [] { return start("g", ""); }, 2},
      {"submitEvent for instance=(nullptr)",
       [] { return velmora_ingest_submitEvent(nullptr, "{}", 1, 0, 0); }},
      {"submitEvent with json=(nullptr)",
       [&] { return velmora_ingest_submitEvent(handle, nullptr, 1, 0, 0); }},
      {"stop for instance=" + formatPointer(nullptr),
       [] { return velmora_ingest_stop_v2(nullptr); }},
      // A GUID is the name of a folder.
      {"ingest start for config=..", [] { return start("..", "{}"); }},
      {"setIngestConfig: configGuid=a/b", [] { return setIngestConfig("a/b", "p", "k"); }},
      {"setConfig: configGuid=c:", [] { return velmora_setConfig("c:", 24, "1"); }},
  };

  test::LogCapture log;
  for (const auto& [complaint, call, result] : cases) {
    SCOPED_TRACE(complaint);
    log.clear();
    EXPECT_EQ(call(), result);
    EXPECT_THAT(log.lines(), testing::Contains(testing::EndsWith(": api: " + complaint)));
    EXPECT_FALSE(log.contains("Begin "));
  }

  log.clear();
  EXPECT_EQ(velmora_exit(), 0);
  EXPECT_THAT(log.lines(), ElementsAre("info: api: Begin exit", "info: api: End exit"));
  EXPECT_EQ(Session::existing(), nullptr);
}

TEST(CInterfaceTest, KeepsSecretsOutOfTheLogAndLineBreaksOutOfTheHeaders) {
  const test::LogCapture log;
  ASSERT_EQ(setConfig(nullptr, ConfigKey::LogLevel, "trace"), 0);
  EXPECT_EQ(velmora_setAccessToken("secret"), 0);
  EXPECT_EQ(setIngestConfig("g", "p", "secret"), 0);
  EXPECT_EQ(setConfig("g", ConfigKey::ApiKey, "secret"), 0);

  for (const char* text : {"secret\r\nx-evil: 1", "secret\n", "\rsecret"}) {
    EXPECT_EQ(velmora_setAccessToken(text), 4);
    EXPECT_EQ(setIngestConfig("g", "p", text), 4);
    EXPECT_EQ(setConfig("g", ConfigKey::ApiKey, text), 4);
  }
  for (const char* json : {R"("secret\r\nx-evil: 1")", R"( "secret\u000Ax" )"}) {
    EXPECT_EQ(setConfig("g", ConfigKey::ApiKey, json), 4) << json;
  }

  EXPECT_EQ(Session::instance().getIngestConfig("g").setup.apiKey, "secret");
  EXPECT_TRUE(log.contains("Begin setIngestConfig: configGuid=g project=p apiKey=***"));
  EXPECT_TRUE(
      log.contains("End setConfig: for configGuid=g key=16 (setup.ingest.apiKey) value=***"));
  EXPECT_FALSE(log.contains("secret"));
}

TEST(CInterfaceTest, EachKeySetsItsOwnValue) {
  // Each of these numbers is a million and the key that sets it.
  const auto number = [](int key) {
    EXPECT_EQ(velmora_setConfig("g", key, std::to_string(1'000'000 + key).c_str()), 0) << key;
    return 1'000'000U + key;
  };
  const auto interval = [&](int key) { return milliseconds(number(key)); };
  const auto set = [](int key, const char* value) {
    EXPECT_EQ(velmora_setConfig("g", key, value), 0) << key;
    return std::string(value);
  };

  service::config::session::Config session;
  session.network.pollInterval = interval(0);
  session.log.prefix = set(1, "prefix");
  session.log.level = logLevelFromString(set(2, "warn"));
  set(3, "[1,2]");
  session.error.retryInterval = {1ms, 2ms};
  session.filerotation = {number(4), interval(5), number(6)};
  session.permission.endpoint[Environment::Stage] = {set(7, "a.invalid"), interval(8)};
  session.permission.endpoint[Environment::Prod] = {set(9, "b.invalid"), interval(10)};
  session.identity.endpoint[Environment::Stage] = {set(11, "c.invalid"), interval(12)};
  session.identity.endpoint[Environment::Prod] = {set(13, "d.invalid"), interval(14)};
  set(36, R"(["type7"])");
  session.identity.accountTypeAllowList = {"type7"};
  set(43, R"({"type7":["x"]})");
  session.identity.accountTypeDomainAllowList = {{"type7", {service::config::Pattern("x")}}};
  EXPECT_EQ(Session::existing(), nullptr) << "keys of the session need none";

  service::config::ingest::Config ingest;
  ingest.setup = {set(15, "project"),
                  set(16, "key"),
                  environmentFromString(set(17, "prod")),
                  sourceTypeFromString(set(18, "host")),
                  sourceCategoryFromString(set(19, "web")),
                  Consent::False};
  set(20, R"("false")");
  set(21, "false");
  ingest.validation.flag = false;
  set(22, R"({"exp.x":{"required":true}})");
  ingest.validation.rules["exp.x"].required = true;
  set(23, R"(["own."])");
  ingest.event.standardKeyPrefixes.emplace_back("own.");
  ingest.event.batchSize = number(24);
  ingest.event.batchInterval = interval(25);
  ingest.event.pauseInterval = interval(26);
  ingest.filerotation = {number(27),   number(30), interval(28),
                         interval(31), number(29), number(32)};
  ingest.heartbeat.interval = interval(33);
  ingest.profiler = {interval(39), number(40), interval(41), number(42)};
  for (const auto& [key, flag] :
       {std::pair(34, &ingest.event.orphanInstanceEnabled),
        std::pair(35, &ingest.event.flushOnStopEnabled),
        std::pair(37, &ingest.event.metaEventEnabled), std::pair(38, &ingest.heartbeat.enabled)}) {
    *flag = !*flag;
    set(key, *flag ? "true" : "false");
    EXPECT_TRUE(Session::instance().getIngestConfig("g") == ingest) << key;
  }
  EXPECT_TRUE(configInForce() == session);

  EXPECT_EQ(setIngestConfig("g", "p", "k"), 0);
  ingest.setup = {"p",          "k", Environment::Prod, SourceType::Host, SourceCategory::Web,
                  Consent::True};
  EXPECT_EQ(setConfig(nullptr, ConfigKey::BatchSize, "7"), 0) << "without a GUID it goes nowhere";
  EXPECT_TRUE(Session::instance().getIngestConfig("g") == ingest);
  EXPECT_TRUE(Session::instance().getIngestConfig("other") == service::config::ingest::Config());
}

TEST(CInterfaceTest, RefusesAMalformedValueAndChangesNothing) {
  EXPECT_EQ(setConfig("g", ConfigKey::AccountTypeDomainAllowList, R"({"a":["ok"],"b":["("]})"), 4);
  EXPECT_EQ(setConfig("g", ConfigKey::ValidationRules, R"({"a":{},"b":{"pattern":"("}})"), 4);

  EXPECT_TRUE(configInForce() == service::config::session::Config());
  EXPECT_TRUE(Session::instance().getIngestConfig("g") == service::config::ingest::Config());
}

TEST(CInterfaceTest, TheLogLevelHoldsFromTheStartAndYieldsToTheEnvironment) {
  ASSERT_EQ(setConfig("g", ConfigKey::LogLevel, "off"), 0);
  ASSERT_EQ(velmora_init(), 0);
  EXPECT_EQ(getLogger()->getLevel(), LogLevel::Off);

  ASSERT_EQ(setConfig("g", ConfigKey::LogLevel, "warn"), 0);
  EXPECT_TRUE(eventually([] { return getLogger()->getLevel() == LogLevel::Warn; }));

  test::setEnvironmentVariable("VELMORA_CONFIG_RESERVED_LOG_LEVEL", "DeBuG");
  ASSERT_EQ(setConfig("g", ConfigKey::LogLevel, "error"), 0);
  EXPECT_TRUE(eventually([] { return getLogger()->getLevel() == LogLevel::Debug; }));
}

TEST(CInterfaceTest, AValueSetWhileTheSessionIsBeingBuiltComesIntoForce) {
  // Takes the session's first log line, which follows its first look at the configuration.
  class Interrupter : public Logger {
   public:
    Interrupter() : Logger(LogLevel::Info) {}

    void log(LogLevel, const char*, const SourceSite&, std::string_view message) override {
      if (!message.starts_with("initialize session: sdk-version=1.39.0+20230816")) return;
      std::thread([] { EXPECT_EQ(setConfig(nullptr, ConfigKey::LogPrefix, "late"), 0); }).join();
    }
  };
  setLogger(std::make_unique<Interrupter>());

  ASSERT_EQ(velmora_init(), 0);
  EXPECT_TRUE(eventually([] { return configInForce().log.prefix == "late"; }));
}

TEST(CInterfaceTest, TheLatestValuesStayInForceWhenThreadsSetThemAtOnce) {
  ASSERT_EQ(velmora_init(), 0);
  std::vector<std::jthread> threads;
  for (const ConfigKey key : {ConfigKey::IdentityProdTtl, ConfigKey::PermissionProdTtl}) {
    threads.emplace_back([key] {
      for (int ttl = 1; ttl <= 20; ++ttl) {
        EXPECT_EQ(setConfig(nullptr, key, std::to_string(ttl)), 0);
      }
    });
  }
  threads.clear();

  EXPECT_TRUE(eventually([] {
    const auto config = configInForce();
    return config.identity.endpoint.at(Environment::Prod).ttl == 20ms &&
           config.permission.endpoint.at(Environment::Prod).ttl == 20ms;
  }));
}

}  // namespace
}  // namespace velmora
