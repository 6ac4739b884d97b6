#include "ingest/session/session.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/enginehost.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using test::Answer;
using test::delivered;
using test::EngineHost;
using test::eventually;
using test::metaEventsIn;
using test::numbersIn;
using testing::ElementsAre;
using Events = test::IngestService::Events;

constexpr test::Route kAuth{.auth = true};
constexpr int kNotFound = static_cast<int>(ErrorCode::ingest_instance_not_found);
constexpr int kOptOut = static_cast<int>(ErrorCode::opt_out);

std::string sessionGuid() {
  std::array<char, 37> buffer;
  buffer.fill('x');
  EXPECT_EQ(velmora_getSession(buffer.data()), 0);
  return buffer.data();
}

class SessionTest : public testing::Test {
 protected:
  /// The "data" of a numbered event, once the service has accepted it.
  nlohmann::json arrived(int number) {
    EXPECT_TRUE(delivered(service, {number}));
    const Events events = service.accepted();
    const auto event = std::ranges::find_if(
        events, [&](const nlohmann::json& each) { return numbersIn({each}).contains(number); });
    return event == events.end() ? nlohmann::json::object() : event->at("data");
  }

  std::string userOf(int number) { return arrived(number).value("event.user_guid", "nobody"); }

  Events metaEvents(const std::string& subtype, std::size_t count = 1) {
    EXPECT_TRUE(
        eventually([&] { return metaEventsIn(service.accepted(), subtype).size() >= count; }));
    return metaEventsIn(service.accepted(), subtype);
  }

  std::vector<std::set<int>> postedBatches() {
    std::vector<std::set<int>> batches;
    for (const Events& post : service.posts()) batches.push_back(numbersIn(post));
    return batches;
  }

  /// Makes the first post wait at `gate`.
  void holdAPostInFlight() {
    service.setHandler([this](const Events&) {
      gate.pass();
      return Answer();
    });
    host.set(ConfigKey::MetaEventEnabled, "false");
    host.start();
    ASSERT_EQ(velmora_online(), 0);
    host.submitAll(1, 1);
    ASSERT_TRUE(gate.reached());
  }

  test::LogCapture log;
  test::Gate gate;
  test::IngestService service{test::answerIdentityRequest};
  EngineHost host;
};

TEST_F(SessionTest, StoresEventsWhileOfflineAndSendsThemInBatchesOnceOnline) {
  host.set(ConfigKey::MetaEventEnabled, "false");
  host.set(ConfigKey::BatchSize, "3");
  host.start(R"({"source.name":"Editor"})");
  ASSERT_EQ(velmora_setAccessToken("ada"), 0);
  auto numbers = host.submitAll(1, 6);
  numbers.merge(host.submitAll(7, 7, {.batch = false}));
  EXPECT_THAT(service.requests(), testing::IsEmpty());

  ASSERT_EQ(velmora_online(), 0);
  ASSERT_TRUE(delivered(service, numbers));
  EXPECT_THAT(postedBatches(),
              ElementsAre(ElementsAre(1, 2, 3), ElementsAre(4, 5, 6), ElementsAre(7)));
  EXPECT_EQ(log.count("info: session: network is online"), 1u);

  for (const http::Request& request : service.requests()) {
    if (request.verb != http::Verb::Post) continue;
    EXPECT_EQ(request.headers.at("x-api-key"), EngineHost::kApiKey);
  }
  EXPECT_EQ(service.accepted().front().at("project"), EngineHost::kProject);
  EXPECT_EQ(arrived(1).at("source.name"), "Editor");
  EXPECT_EQ(arrived(1).at("event.session_guid"), sessionGuid());
  EXPECT_EQ(sessionGuid().size(), 36u);
}

TEST_F(SessionTest, PassesOnTheRouteAndTheValidationOfEachEvent) {
  const char* const invalid = R"({"event.type":"Not Lower Case"})";
  host.set(ConfigKey::BatchInterval, "3600000");
  host.set(ConfigKey::BatchSize, "1000000");
  host.start();
  EXPECT_EQ(velmora_ingest_submitEvent(host.handle(), "[]", 1, 0, 0), 2);
  EXPECT_EQ(velmora_ingest_submitEvent(host.handle(), invalid, 1, 0, -1), 3);
  EXPECT_EQ(velmora_ingest_submitEvent(host.handle(), invalid, 1, 0, 0), 0);

  // With batches an hour apart, only an event that is posted directly arrives.
  host.submitAll(1, 1);
  ASSERT_EQ(velmora_online(), 0);
  EXPECT_TRUE(eventually([&] {
    host.submitAll(2, 2, {.batch = false});
    return numbersIn(service.accepted()).contains(2);
  }));
  EXPECT_THAT(numbersIn(service.accepted()), ElementsAre(2));
}

TEST_F(SessionTest, DeliversABatchThatWasFirstRetriedAndThenHandedBack) {
  host.set(ConfigKey::MetaEventEnabled, "false");
  host.start();
  const auto numbers = host.submitAll(1, 3);
  service.answerNext({Answer::failedSend(), {503}, {400}, {501}});
  ASSERT_EQ(velmora_online(), 0);

  ASSERT_TRUE(delivered(service, numbers));
  EXPECT_EQ(postedBatches(), std::vector(5, numbers));
  EXPECT_TRUE(eventually([&] { return log.count("Starting network poller") == 2; }))
      << "a failed send has the network probed";
}

TEST_F(SessionTest, RunsOneInstanceForEachGuidAndKnowsAStoppedHandleNoMore) {
  EngineHost other;
  other.set(ConfigKey::SourceType, "component");
  host.start(R"({"source.name":"Editor"})");
  other.start();
  const IngestInstance* const first = host.handle();
  host.start(R"({"source.name":"Ignored"})");
  EXPECT_EQ(host.handle(), first);
  EXPECT_NE(other.handle(), first);

  host.stop();
  EXPECT_EQ(host.submit(1), kNotFound);
  EXPECT_EQ(velmora_ingest_stop_v2(host.handle()), kNotFound);

  ASSERT_EQ(velmora_online(), 0);
  other.submitAll(2, 2);
  EXPECT_EQ(arrived(2).at("source.name"), "Editor") << "a component inherits the host's attributes";
}

TEST_F(SessionTest, StopsAnInstanceInTheBackgroundForACallerWithACallback) {
  host.start();
  for (const int expected : {0, kNotFound}) {
    std::atomic<int> result = -1;
    const auto done = [](IngestInstance*, int code, void* userData) {
      *static_cast<std::atomic<int>*>(userData) = code;
    };
    Session::instance().stopIngest(host.handle(), done, &result);
    ASSERT_TRUE(eventually([&] { return result != -1; }));
    EXPECT_EQ(result, expected);
  }
}

TEST_F(SessionTest, GoingOfflineWaitsForARequestButHoldsUpNobodyElse) {
  holdAPostInFlight();
  std::atomic<bool> offline = false;
  std::thread switcher([&] { offline = velmora_offline() == 0; });
  EXPECT_TRUE(eventually([&] { return log.contains("waiting for active send calls"); }));

  EXPECT_EQ(host.submit(2), 0);
  EXPECT_EQ(sessionGuid().size(), 36u);
  EXPECT_EQ(velmora_setKvrProfile("{}"), 0);
  EXPECT_EQ(velmora_setAccessToken("ada"), 0);
  host.set(ConfigKey::BatchSize, "9");
  EXPECT_FALSE(offline);

  gate.open();
  switcher.join();
  EXPECT_TRUE(offline);
  ASSERT_EQ(velmora_online(), 0);
  EXPECT_TRUE(delivered(service, {1, 2}));
}

TEST_F(SessionTest, AStopThatWaitsForARequestHoldsUpNoSubmission) {
  EngineHost other;
  other.set(ConfigKey::MetaEventEnabled, "false");
  other.start();
  holdAPostInFlight();
  std::atomic<bool> stopped = false;
  std::thread stopper([&] { stopped = velmora_ingest_stop_v2(host.handle()) == 0; });

  EXPECT_TRUE(eventually([&] { return host.submit(2) == kNotFound; }));
  EXPECT_EQ(other.submit(3), 0);
  EXPECT_FALSE(stopped);

  gate.open();
  stopper.join();
  EXPECT_TRUE(stopped);
}

TEST_F(SessionTest, LosesNoEventOfFourThreadsWhileTheHostSwitchesAndRestarts) {
  constexpr int kThreads = 4;
  constexpr int kEventsEach = 60;
  host.start();
  std::atomic<IngestInstance*> handle = host.handle();
  std::atomic<int> finished = 0;

  std::vector<std::jthread> threads;
  std::set<int> numbers;
  for (int thread = 0; thread < kThreads; ++thread) {
    const int first = thread * kEventsEach;
    for (int number = first; number < first + kEventsEach; ++number) numbers.insert(number);
    threads.emplace_back([&, first] {
      for (int number = first; number < first + kEventsEach; ++number) {
        const std::string event = test::numberedEvent(number);
        EXPECT_TRUE(eventually([&] {
          return velmora_ingest_submitEvent(handle, event.c_str(), number % 3, 0, -1) == 0;
        }));
      }
      ++finished;
    });
  }
  for (int round = 0; finished < kThreads; ++round) {
    EXPECT_EQ(velmora_offline(), 0);
    EXPECT_EQ(round % 2 == 0 ? velmora_ingest_stop_v2(handle) : velmora_exit(), 0);
    host.start();
    handle = host.handle();
    EXPECT_EQ(velmora_online(), 0);
    const auto seen = log.count("End submitEvent");
    EXPECT_TRUE(eventually(
        [&] { return finished == kThreads || log.count("End submitEvent") > seen + 20; }));
  }

  EXPECT_TRUE(delivered(service, numbers));
}

TEST_F(SessionTest, SendsAuthEventsWithTheUserOnceThatIsKnown) {
  host.start();
  ASSERT_EQ(velmora_setKvrProfile(R"({"plan":"gold"})"), 0);
  EXPECT_EQ(velmora_setKvrProfile("{"), 2);
  ASSERT_EQ(velmora_setAccessToken(""), 0);
  ASSERT_EQ(velmora_online(), 0);
  host.submitAll(1, 1, kAuth);
  host.submitAll(2, 2);
  EXPECT_EQ(userOf(2), "nobody");
  EXPECT_THAT(numbersIn(service.accepted()), ElementsAre(2));

  ASSERT_EQ(velmora_setAccessToken("ada"), 0);
  EXPECT_EQ(userOf(1), "id-of-ada");
  EXPECT_EQ(arrived(1).at("entity.kvr").at("plan"), "gold");
  EXPECT_EQ(metaEvents("api", 2).size(), 2u) << "one for each of the two services";

  EngineHost latecomer;
  latecomer.start();
  latecomer.submitAll(3, 3, kAuth);
  EXPECT_EQ(userOf(3), "id-of-ada");
  EXPECT_EQ(arrived(3).at("entity.kvr").at("plan"), "gold");
}

TEST_F(SessionTest, ConsentAndTheUserDecideWhetherAuthEventsAreSentOrDropped) {
  const struct {
    const char* consent;
    const char* token;
    bool sent;
  } cases[] = {
      {"default", test::kOptedOutUser, false},
      {"default", test::kUserOfUnlistedType, false},
      {R"("false")", "ada", false},
      {R"("true")", test::kOptedOutUser, true},
      {R"("true")", test::kUserOfUnlistedType, true},
  };
  ASSERT_EQ(velmora_online(), 0);

  int number = 0;
  for (const auto& [consent, token, sent] : cases) {
    SCOPED_TRACE(std::string(consent) + ' ' + token);
    EngineHost app;
    app.set(ConfigKey::Consent, consent);
    ASSERT_EQ(velmora_setAccessToken(token), 0);
    app.start();
    ++number;

    if (sent) {
      EXPECT_TRUE(delivered(service, app.submitAll(number, number, kAuth)));
    } else {
      EXPECT_TRUE(eventually([&] { return app.submit(number, kAuth) == kOptOut; }));
      EXPECT_TRUE(delivered(service, app.submitAll(-number, -number))) << "an anonymous event";
      EXPECT_FALSE(numbersIn(service.accepted()).contains(number));
    }
  }
}

TEST_F(SessionTest, AnOptOutDeletesTheStoredEventsBeforeTheNextUserComes) {
  host.start();
  host.submitAll(1, 3, kAuth);
  ASSERT_EQ(velmora_setAccessToken(test::kOptedOutUser), 0);
  ASSERT_EQ(velmora_online(), 0);
  ASSERT_TRUE(eventually([&] { return host.submit(4, kAuth) == kOptOut; }));
  host.stop();

  ASSERT_EQ(velmora_setAccessToken("ada"), 0);
  host.start();
  host.submitAll(5, 5, kAuth);
  EXPECT_EQ(userOf(5), "id-of-ada");
  EXPECT_THAT(numbersIn(service.accepted()), ElementsAre(5));
}

TEST_F(SessionTest, ANewTokenIsNeverTakenForAnOptOut) {
  host.set(ConfigKey::LogLevel, "error");
  Session& session = Session::instance();
  ASSERT_EQ(velmora_online(), 0);
  const auto authState = [&] { return session.getAuthState(Consent::Default, Environment::Prod); };
  ASSERT_EQ(velmora_setAccessToken("ada"), 0);

  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(eventually([&] { return authState() == PipelineState::On; }));
    std::atomic<bool> changed = false;
    const std::jthread changer([&] { changed = velmora_setAccessToken("ada") == 0; });
    while (!changed) ASSERT_NE(authState(), PipelineState::Off);
  }
}

TEST_F(SessionTest, TellsTheFirstInstanceOfATokenThatTheServiceRefuses) {
  static std::atomic<int> firstHeard = 0, secondHeard = 0;
  EngineHost second;
  host.start(nullptr, [](int code) {
    if (code == static_cast<int>(ErrorCode::oka_unauthorized)) ++firstHeard;
  });
  second.start(nullptr, [](int) { ++secondHeard; });
  host.submitAll(1, 1, kAuth);
  ASSERT_EQ(velmora_setAccessToken(test::kExpiredToken), 0);
  ASSERT_EQ(velmora_online(), 0);
  EXPECT_TRUE(eventually([] { return firstHeard > 0; }));

  ASSERT_EQ(velmora_setAccessToken("ada"), 0);
  EXPECT_EQ(userOf(1), "id-of-ada");
  EXPECT_EQ(secondHeard, 0);
}

TEST_F(SessionTest, AStartAfterAnExitCatchesUpOnAllThatHasChangedMeanwhile) {
  const std::string guid = sessionGuid();
  host.start();
  host.submitAll(1, 1, kAuth);
  ASSERT_EQ(velmora_exit(), 0);
  ASSERT_EQ(velmora_exit(), 0);
  EXPECT_EQ(host.submit(2), kNotFound);

  host.set(ConfigKey::AccountTypeAllowList, R"(["type9"])");
  ASSERT_EQ(velmora_setAccessToken(test::kUserOfUnlistedType), 0);
  ASSERT_EQ(velmora_online(), 0);
  host.start();
  EXPECT_EQ(userOf(1), std::string("id-of-") + test::kUserOfUnlistedType);
  EXPECT_EQ(sessionGuid(), guid);

  EXPECT_EQ(metaEvents("init", 2).size(), 2u);
  const Events exits = metaEvents("exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].at("event.subcategory"), "Host");
  EXPECT_EQ(exits[0].at("entity.config").at("guid"), host.configGuid());

  ASSERT_EQ(velmora_setAccessToken("ada"), 0);
  EXPECT_TRUE(eventually([&] { return host.submit(3, kAuth) == kOptOut; })) << "and keeps up";
}

TEST(SessionRestartTest, SendsForAUserWhoseProfileArrivedAfterTheExit) {
  test::Gate identityService;
  const test::IngestService service([&](const http::Request& request) {
    identityService.pass();
    return test::answerIdentityRequest(request);
  });
  EngineHost host;
  host.start();
  ASSERT_EQ(velmora_setAccessToken("ada"), 0);
  ASSERT_EQ(velmora_online(), 0);
  ASSERT_TRUE(identityService.reached());
  ASSERT_EQ(velmora_exit(), 0);
  identityService.open();
  ASSERT_TRUE(identityService.reached(2));
  ASSERT_TRUE(eventually([] { return Session::instance().getOkaProfile() != nullptr; }));

  host.start();
  EXPECT_TRUE(delivered(service, host.submitAll(1, 1, kAuth)));
}

TEST(SessionLogTest, ReportsLogFilesThatItHadToDelete) {
  const test::IngestService service;
  EngineHost host;
  host.start();
  ASSERT_EQ(velmora_online(), 0);
  host.set(ConfigKey::LogFileRotationSize, "4000");
  host.set(ConfigKey::LogFolderSize, "1");

  ASSERT_TRUE(eventually([&] {
    host.submitAll(1, 1);
    return !metaEventsIn(service.accepted(), "size").empty();
  }));
  const nlohmann::json warning = metaEventsIn(service.accepted(), "size").front();
  EXPECT_EQ(warning.at("event.error_type"), "log");
  EXPECT_EQ(warning.at("event.error_code"), "Overflow");
}

}  // namespace
}  // namespace velmora
