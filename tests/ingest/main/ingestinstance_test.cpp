#include "ingest/main/ingestinstance.h"

#include <thread>

#include "core/types/errors.h"
#include "tests/ingest/main/instancefixture.h"
#include "tests/support/errors.h"
#include "tests/support/refusedwrites.h"

namespace velmora {
namespace {

using enum PipelineKind;
using std::chrono::milliseconds;
using test::errorOf;
using test::eventually;
using testing::ElementsAre;
using testing::IsEmpty;

class IngestInstanceTest : public test::InstanceFixture {
 protected:
  std::error_code flush() {
    return errorOf([this] { instance->flush(nullptr, nullptr); });
  }

  /// Also waits for whatever the instance was asked to do before.
  int flushWithCallback() {
    std::atomic<int> result = -1;
    instance->flush(
        [](IngestInstance*, int code, void* to) { *static_cast<std::atomic<int>*>(to) = code; },
        &result);
    EXPECT_TRUE(eventually([&] { return result >= 0; }));
    return result;
  }

  /// The "data" of a new event, as the service gets it. Requires that meta events are disabled.
  nlohmann::json send(PipelineKind kind) {
    submit({1}, kind);
    EXPECT_FALSE(flush());
    return service.accepted().back().at("data");
  }
};

TEST_F(IngestInstanceTest, BoundsEachLineByWhatTheSessionKnows) {
  const struct {
    PipelineState online, network, auth;
    States expected;
  } cases[] = {
      {kOn, kOn, kOn, {kOn, kOn, kOn}},
      {kSaveOnly, kOn, kOn, {kSaveOnly, kSaveOnly, kSaveOnly}},
      {kOn, kOn, kSaveOnly, {kOn, kOn, kSaveOnly}},
      {kOn, kSaveOnly, kOn, {kSaveOnly, kSaveOnly, kSaveOnly}},
      {kOn, kOn, kOff, {kOn, kOn, kOff}},
      {kSaveOnly, kOn, kOff, {kSaveOnly, kSaveOnly, kOff}},
  };
  start();
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    online = each.online;
    network = each.network;
    auth = each.auth;
    awaitUpdate([this] { instance->updateState(); });
    ASSERT_TRUE(reaches(each.expected));
  }
  EXPECT_FALSE(log.contains("Change state: name=main.auth_invalid"));
  EXPECT_FALSE(log.contains("Change state: name=main.anon_invalid"));

  // A direct change passes over the online flag, but not over the network.
  instance->changeState(kOn, kSaveOnly);
  EXPECT_TRUE(reaches({kOn, kOn, kSaveOnly}));
  network = kSaveOnly;
  instance->changeState(kOn, kOn);
  EXPECT_TRUE(reaches({kSaveOnly, kSaveOnly, kSaveOnly}));
}

TEST_F(IngestInstanceTest, WorksTheStatesOutAnewAtEachRefreshOfItsConfiguration) {
  config.config.ttl = milliseconds(5);
  config.setup.consent = Consent::False;
  start();
  online = kOn;
  EXPECT_TRUE(reaches({kOn, kOn, kOff}));
}

TEST_F(IngestInstanceTest, CountsWhatItTakesAndWhyItRefusesTheRest) {
  config.filerotation.eventFileRotationSize = 50'000;
  start();
  change(kSaveOnly, kOff);
  const auto submitted = [this](const std::string& json, bool toAuth = false, int validate = -1) {
    return errorOf([&] { instance->submitEvent(json, true, toAuth, validate, "{}"); });
  };

  EXPECT_EQ(submitted("{"), ErrorCode::invalid_json);
  EXPECT_EQ(submitted(R"({"event.type":"7"})"), ErrorCode::invalid_event_format);
  EXPECT_FALSE(submitted(R"({"event.type":"7"})", false, 0));
  EXPECT_EQ(submitted(R"({"a":")" + std::string(50'000, 'x') + "\"}"), ErrorCode::event_too_big);
  EXPECT_EQ(submitted("{}", true), ErrorCode::opt_out);

  auto counts = stopAndCount()["0"];
  EXPECT_EQ(counts["anon"]["event"], R"({"saved":{"success":1,"total":1},
      "rejected":{"validation":2,"payloadsize":1,"total":3}})"_json);
  EXPECT_EQ(counts["auth"]["event"], R"({"rejected":{"opt-out":1,"total":1}})"_json);
}

TEST_F(IngestInstanceTest, PutsARefusedBatchBehindTheEventsThatWaited) {
  config.event.metaEventEnabled = false;
  start();
  submit({1, 2, 3, 4});
  service.answerNext({{400}});
  change(kOn);
  ASSERT_TRUE(logs("Resubmitting 3 valid events and 0 invalid events at the back of anon("));

  EXPECT_EQ(flushWithCallback(), 0);
  EXPECT_THAT(accepted(), ElementsAre(4, 1, 2, 3));
  EXPECT_EQ(service.accepted().size(), 4);
}

TEST_F(IngestInstanceTest, RestsAfterAServerErrorAndThenResumes) {
  config.event.pauseInterval = milliseconds(20);
  config.event.batchInterval = milliseconds(20);
  config.event.metaEventEnabled = false;
  start();
  change(kOn);
  service.answerNext({{501}});
  submit({1, 2, 3}, Auth);

  EXPECT_TRUE(delivers({1, 2, 3}));
  EXPECT_TRUE(logs("Change state: name=main.meta_events", 3));
  EXPECT_TRUE(reaches({kOn, kOn, kOn}));
}

TEST_F(IngestInstanceTest, APauseLastsUntilTheNextUpdateAndNeverRaisesALine) {
  config.event.metaEventEnabled = false;
  for (const int status : {501, 403}) {
    SCOPED_TRACE(status);
    // No resume is armed after a 403, however short the interval.
    if (status == 403) config.event.pauseInterval = milliseconds(1);
    start();
    change(kOn, kOff);
    service.answerNext({{status}});
    submit({status, status + 1, status + 2});

    ASSERT_TRUE(reaches({kSaveOnly, kSaveOnly, kOff}));
    EXPECT_EQ(log.contains("Invalid API key will stop the workers"), status == 403);
    EXPECT_EQ(errorOf([this] { submit({1}, Auth); }), ErrorCode::opt_out);
    EXPECT_EQ(flushWithCallback(), 18);
    EXPECT_EQ(flush(), ErrorCode::precondition_failed);

    change(kOn, kOff);
    EXPECT_FALSE(flush());
    EXPECT_TRUE(delivers({status, status + 1, status + 2}));
  }
}

TEST_F(IngestInstanceTest, AFlushSendsEveryLineAndTellsOfTheLastThatFailed) {
  start();
  change(kOn, kSaveOnly);
  submit({1});
  EXPECT_FALSE(flush());
  EXPECT_THAT(accepted(), ElementsAre(1));
  EXPECT_TRUE(withSubtype(service.accepted(), "init").is_object());

  submit({2});
  service.answerWith({400});
  EXPECT_EQ(flush().value(), 400);
  EXPECT_EQ(flushWithCallback(), 1);

  submit({3}, Auth);
  EXPECT_EQ(flush(), ErrorCode::precondition_failed);

  service.answerWith({200});
  change(kOn);
  EXPECT_EQ(flushWithCallback(), 0);
  EXPECT_THAT(accepted(), testing::UnorderedElementsAre(1, 2, 3));
}

TEST_F(IngestInstanceTest, SendsAtItsStopOnlyIfConfiguredTo) {
  start();
  change(kOn);
  submit({1});
  instance.reset();
  EXPECT_THAT(service.posts(), IsEmpty());

  config.event.flushOnStopEnabled = true;
  config.event.batchSize = 50;
  start();
  ASSERT_TRUE(reaches({kOn, kOn, kOn}));
  instance.reset();
  EXPECT_THAT(accepted(), ElementsAre(1));
  EXPECT_THAT(eventsIn("0", Meta), IsEmpty());
  EXPECT_EQ(service.accepted().back()["data"]["event.subtype"], "exit");
}

TEST_F(IngestInstanceTest, AStopCutsARunningFlushShort) {
  config.event.metaEventEnabled = false;
  config.event.batchSize = 50;
  start();
  change(kOn);
  service.setHandler([this](const Events&) {
    gate.pass();
    return test::Answer{};
  });
  submit({1});
  instance->flush([](IngestInstance*, int, void*) {}, nullptr);
  ASSERT_TRUE(gate.reached());
  submit({2});

  // From then on, only the stop of the instance waits for an engine's tasks.
  ASSERT_TRUE(logs("Starting new orphan instance", 2));
  log.clear();
  std::thread stop([this] { instance.reset(); });
  EXPECT_TRUE(logs("active tasks"));
  gate.open();
  stop.join();
  EXPECT_THAT(accepted(), ElementsAre(1));
  EXPECT_THAT(idsOf(eventsIn("0", Anon)), ElementsAre(2));
}

TEST_F(IngestInstanceTest, AComponentInheritsTheCommonAttributesOfTheHost) {
  online = kOn;
  config.event.metaEventEnabled = false;
  config.setup.sourceType = SourceType::Host;
  start(R"({"app":"host","tier":"gold"})");
  config.setup.sourceType = SourceType::Component;
  start(R"({"app":"plug-in"})");
  EXPECT_EQ(hostAttributes, (StringMap{{"app", "host"}, {"tier", "gold"}}));
  ASSERT_TRUE(reaches({kOn, kOn, kOn}));

  auto data = send(Anon);
  EXPECT_EQ(data["app"], "plug-in");
  EXPECT_EQ(data["tier"], "gold");
  EXPECT_EQ(data["event.session_guid"], "session-1");

  instance->addCommonAttribute("app", "renamed");
  instance->removeCommonAttribute("tier");
  instance->setSessionGuid("session-2");
  data = send(Anon);
  EXPECT_EQ(data["app"], "renamed");
  EXPECT_FALSE(data.contains("tier"));
  EXPECT_EQ(data["event.session_guid"], "session-2");
}

TEST_F(IngestInstanceTest, StartsWithTheProfilesThatTheSessionAlreadyHas) {
  config.event.metaEventEnabled = false;
  service::oka::Profile user;
  user.userId = "user-1";
  profile = std::make_shared<const service::oka::Profile>(user);
  start();
  change(kOn);

  auto data = send(Auth);
  EXPECT_EQ(data["event.user_guid"], "user-1");
  EXPECT_EQ(data["entity.kvr"]["plan"], "basic");
  EXPECT_FALSE(send(Anon).contains("event.user_guid"));

  instance->setOkaProfile(nullptr);
  instance->setKvrProfile({{"plan", "full"}});
  data = send(Auth);
  EXPECT_FALSE(data.contains("event.user_guid"));
  EXPECT_EQ(data["entity.kvr"]["plan"], "full");
}

TEST_F(IngestInstanceTest, ReportsAnErrorToTheHostThatAskedForIt) {
  static int reported = 0;
  start();
  instance->reportError(19);
  start("{}", [](int code) { reported = code; });
  instance->reportError(5);
  EXPECT_EQ(reported, 5);
}

TEST_F(IngestInstanceTest, AFailingStartEndsItsTasksBeforeAnythingIsDestroyed) {
  config.validation.rules["missing"].required = true;
  std::atomic<bool> overlapped = false;
  onAuthQuery = [&] {
    EXPECT_TRUE(logs("waiting for active tasks"));
    EXPECT_FALSE(log.contains("Close pipeline"));
    overlapped = true;
  };

  // The first state update is not always quick enough to begin.
  EXPECT_TRUE(eventually([&] {
    log.clear();
    EXPECT_EQ(errorOf([this] { makeIngestInstance(*this, configGuid, "{}", nullptr); }),
              ErrorCode::invalid_event_format);
    return overlapped.load();
  }));
  EXPECT_TRUE(LockedPath(layout / "0").isLocked());
}

TEST_F(IngestInstanceTest, StartsSendsAndStopsOnAFullDisk) {
  if (!test::RefusedWrites::isPossible()) GTEST_SKIP();
  leave("0", Anon, {1, 2, 3});
  online = kOn;
  {
    const test::RefusedWrites fullDisk;
    start();
    EXPECT_TRUE(delivers({1, 2, 3}));
    instance.reset();
  }
  EXPECT_EQ(log.count("submit batch=1 kind=meta"), 3);
  EXPECT_THAT(eventsIn("0", Meta), IsEmpty());
}

TEST_F(IngestInstanceTest, WarnsOfTheEventsThatAStoreDrops) {
  config.filerotation.invalidEventFileRotationSize = 20;
  config.filerotation.invalidEventFolderSize = 20;
  config.event.batchSize = 50;
  leaveRecords("0", Auth, {"first bad record", "other bad record"});
  start();
  change(kOn);
  flush();
  ASSERT_TRUE(logs(R"("event.subtype":"size")"));
  flushWithCallback();

  auto warning = withSubtype(service.accepted(), "size");
  EXPECT_EQ(warning["event.error_code"], "Overflow");
  EXPECT_EQ(warning["event.count"], "1");
  auto counts = stopAndCount()["0"];
  EXPECT_EQ(counts["auth_invalid"]["event"]["discarded"]["filesize"], 1);
}

}  // namespace
}  // namespace velmora
