#include <numeric>
#include <thread>

#include "core/http/status.h"
#include "service/deployment.h"
#include "tests/ingest/main/pipelinefixture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::eventually;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::SizeIs;
using testing::UnorderedElementsAre;

class BatchSenderTest : public test::PipelineTest {
 protected:
  /// An owner that puts failed events back at the tail, for as long as it has `room`.
  void resubmitFailures() {
    onError = [this](std::error_code error, BatchEvents& events) {
      lastError = error;
      for (; !events.valid.empty(); events.valid.pop_front()) {
        if (room-- <= 0) throw std::runtime_error("no room");
        pipeline->submitEvent(events.valid.front(), true);
      }
      invalid.insert(invalid.end(), events.invalid.begin(), events.invalid.end());
      events.invalid.clear();
    };
  }

  /// Waits for the end of the batch in flight, without sending anything.
  void settle() {
    pipeline->changeState(SaveOnly);
    flush();
  }

  std::atomic<int> room = 1'000'000;
  std::error_code lastError;
  std::vector<std::string> invalid;
};

TEST_F(BatchSenderTest, SendsFullBatchesAtOnceAndTheRestOnTheTimer) {
  open(On);
  submit({1, 2, 3, 4, 5, 6, 7});
  EXPECT_TRUE(eventually([&] { return pipeline->numEvents() == 1; }));
  settle();
  EXPECT_THAT(posts(), ElementsAre(Ids{1, 2, 3}, Ids{4, 5, 6}));

  config.event.batchInterval = 5ms;
  open(On);
  EXPECT_TRUE(drains());
  submit({8});
  EXPECT_TRUE(drains());
  EXPECT_THAT(accepted(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_TRUE(eventually([&] { return counted(Item::Event, Action::Sent, Reason::Success) == 8; }));
}

TEST_F(BatchSenderTest, PostsOneEventToALineWithTheKeyToTheEnvironmentsHost) {
  config.setup.apiKey = "secret-key";
  for (const auto& [environment, host] :
       {std::pair{Environment::Stage, +deployment::kIngestHostStage},
        std::pair{Environment::Prod, +deployment::kIngestHostProd}}) {
    config.setup.environment = environment;
    open(On);
    submit({1, 2});
    ASSERT_FALSE(flush());

    const http::Request request = service.requests().back();
    EXPECT_EQ(request.url, std::string("https://") + host + "/ingest");
    EXPECT_THAT(request.headers, UnorderedElementsAre(Pair("content-type", "application/json"),
                                                      Pair("content-encoding", "gzip"),
                                                      Pair("x-api-key", "secret-key")));
    EXPECT_EQ(test::gunzip(request.body), "{\"events\":[\n{\"id\":1},\n{\"id\":2}\n]}");
  }
  EXPECT_FALSE(log.contains("secret-key"));
}

TEST_F(BatchSenderTest, KeepsTheBatchUntilTheServiceAcceptsIt) {
  const std::vector<Answer> failures = {{408}, {429}, {500}, {502}, {503},
                                        {504}, {302}, {304}, {0},   Answer::failedSend()};
  service.answerNext(failures);
  service.answerWith({.status = 204, .headers = {{"X-Request-Id", "r1"}}});
  open(On);
  submit({1, 2, 3});

  EXPECT_TRUE(drains());
  EXPECT_THAT(posts(), testing::AllOf(SizeIs(failures.size() + 1), Each(Ids{1, 2, 3})));
  EXPECT_EQ(counted(Item::Http, Action::Request, Reason::Error), failures.size());
  EXPECT_EQ(log.count("add retriable error=velmora_http_error:1"), 4u);
  EXPECT_TRUE(log.contains(" x-request-id=r1 status=204 NoContent"));
}

TEST_F(BatchSenderTest, WaitsTheLongerOfItsIntervalAndTheServersDelay) {
  sessionConfig.error.retryInterval = {1ms, 2ms};
  service.answerNext({{500}, {500}, {500}, {.status = 429, .headers = {{"retry-after", "120"}}}});
  open(On);
  submit({1, 2, 3});

  ASSERT_TRUE(logs("Will retry request after 120000 milliseconds"));
  EXPECT_EQ(log.count("Will retry request after 1 milliseconds"), 1u);
  EXPECT_EQ(log.count("Will retry request after 2 milliseconds"), 2u);
}

TEST_F(BatchSenderTest, LeavingOnDropsAPendingRetryAndFreesTheLine) {
  sessionConfig.error.retryInterval = {1h};
  service.answerNext({{503}});
  open(On);
  submit({1, 2, 3});
  EXPECT_EQ(flush(), ErrorCode::precondition_failed);
  EXPECT_TRUE(log.contains("retry is in progress"));

  // Neither the failed flush nor another submission may start a second batch.
  submit({4});
  EXPECT_EQ(flush(), ErrorCode::precondition_failed);
  EXPECT_THAT(posts(), SizeIs(1));

  pipeline->changeState(SaveOnly);
  pipeline->changeState(On);
  EXPECT_TRUE(eventually([&] { return pipeline->numEvents() == 1; }));
  EXPECT_FALSE(flush());
  EXPECT_THAT(accepted(), ElementsAre(1, 2, 3, 4));
}

TEST_F(BatchSenderTest, AFailureThatArrivesAfterTheLineLeftOnIsNotActedOn) {
  holdPosts(400);
  open(On);
  submit({1, 2, 3});
  ASSERT_TRUE(gate.reached());
  pipeline->changeState(SaveOnly);
  gate.open();

  EXPECT_TRUE(logs("Bailing out"));
  EXPECT_EQ(pipeline->numEvents(), 3u);
}

TEST_F(BatchSenderTest, HandsARefusedBatchBackAndDoesNotPostItAgainAtOnce) {
  resubmitFailures();
  service.answerWith({400});
  open(On);
  submit({1, 2, 3});
  ASSERT_TRUE(logs("popped=3"));

  // A flush has its turn only after every batch that starts by itself.
  service.answerWith({200});
  EXPECT_FALSE(flush());
  EXPECT_EQ(lastError, http::Status{400});
  EXPECT_EQ(log.count("Start batch-task"), 1u);
  EXPECT_THAT(accepted(), ElementsAre(1, 2, 3));
}

TEST_F(BatchSenderTest, KeepsWhatTheOwnerCouldNotTakeBackAndOffersOnlyThatAgain) {
  resubmitFailures();
  room = 1;
  config.event.batchInterval = 1ms;
  service.answerWith({400});
  open(SaveOnly);
  submit({1, 2, 3});
  pipeline->changeState(On);
  ASSERT_TRUE(logs("exception no room", 2));
  settle();
  EXPECT_EQ(posts().at(1), (Ids{2, 3}));
  EXPECT_EQ(pipeline->numEvents(), 4u);

  room = 100;
  service.answerNext({{400}});
  service.answerWith({200});
  pipeline->changeState(On);
  EXPECT_TRUE(drains());
  EXPECT_THAT(accepted(), ElementsAre(1, 2, 3));
}

TEST_F(BatchSenderTest, AnAnswerThatWaitedThroughAnOptOutBringsNoEventBack) {
  resubmitFailures();
  const auto directPost = std::make_shared<test::Gate>();
  service.setHandler([this, directPost](const auto& posted) {
    (posted.size() == 1 ? *directPost : gate).pass();
    return Answer{posted.size() == 1 ? 200 : 400};
  });
  open(On, PipelineKind::Auth);
  submit({1, 2, 3});
  ASSERT_TRUE(gate.reached());

  // The direct post gets ahead of the refusal, and holds the engine while the user changes.
  submit({4}, false);
  gate.open();
  ASSERT_TRUE(directPost->reached());
  pipeline->changeState(Off);
  pipeline->changeState(On);
  service.answerWith({200});
  directPost->open();

  EXPECT_FALSE(flush());
  EXPECT_THAT(accepted(), ElementsAre(4));
}

TEST_F(BatchSenderTest, DropsARefusedBatchThatNobodyTakesBack) {
  service.answerNext({{400}});
  open(On, PipelineKind::Meta);
  submit({1, 2, 3});
  EXPECT_TRUE(drains());
  EXPECT_THAT(accepted(), IsEmpty());
}

TEST_F(BatchSenderTest, HandsBackUnreadableRecordsAsStoredAndSendsTheRest) {
  resubmitFailures();
  config.security.encryptionEnabled = false;
  open(SaveOnly);
  submit({1});
  config.security.encryptionEnabled = true;
  open(On);
  submit({2, 3});

  EXPECT_FALSE(flush());
  EXPECT_THAT(posts(), ElementsAre(Ids{2, 3}));
  EXPECT_THAT(invalid, ElementsAre(event(1)));
  EXPECT_FALSE(lastError);
  EXPECT_EQ(counted(Item::Event, Action::Sent, Reason::Success), 2u);
}

TEST_F(BatchSenderTest, PopsADeliveredBatchEvenIfItsUnreadableRecordsFindNoTaker) {
  onError = [](std::error_code, BatchEvents&) { throw std::runtime_error("no room"); };
  open(On);
  pipeline->submitEvent("not json", true);
  submit({1, 2});
  EXPECT_TRUE(drains());
  EXPECT_THAT(accepted(), ElementsAre(1, 2));
}

TEST_F(BatchSenderTest, ALineWithoutATransformHandsEverythingBack) {
  BatchEvents taken;
  onError = [&](std::error_code error, BatchEvents& events) {
    lastError = error;
    std::swap(taken, events);
  };
  open(SaveOnly, PipelineKind::AnonInvalid);
  pipeline->setTransformCallback({});
  submit({1, 2});
  pipeline->submitEvent("garbage", true);
  pipeline->changeState(On);

  EXPECT_FALSE(flush());
  EXPECT_EQ(lastError, ErrorCode::unknown);
  EXPECT_THAT(taken.valid, ElementsAre(event(1), event(2)));
  EXPECT_THAT(taken.invalid, ElementsAre("garbage"));
  EXPECT_THAT(posts(), IsEmpty());
}

TEST_F(BatchSenderTest, AFlushSendsBatchAfterBatchOrSaysWhyNot) {
  config.event.batchSize = 2;
  open(SaveOnly);
  EXPECT_FALSE(flush());
  submit({1});
  EXPECT_EQ(flush(), ErrorCode::precondition_failed);
  EXPECT_TRUE(log.contains("state is not on"));

  pipeline->setPaused(true);
  pipeline->changeState(On);
  submit({2, 3, 4, 5});
  EXPECT_EQ(flush(), ErrorCode::precondition_failed);
  EXPECT_TRUE(log.contains("flush is paused"));

  pipeline->setPaused(false);
  service.answerNext({{200}, {503}, {302}});
  EXPECT_EQ(flush(), http::Status{503});
  EXPECT_EQ(flush(), HttpErrorCode::unknown);
  EXPECT_EQ(pipeline->numEvents(), 3u);
  EXPECT_FALSE(flush());
  EXPECT_THAT(accepted(), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(BatchSenderTest, DeliversEveryEventOnceWhileTheStateFlipsAndTheServiceFails) {
  resubmitFailures();
  config.event.batchInterval = 1ms;
  config.filerotation.eventFileRotationSize = 512;
  service.setHandler([posted = std::make_shared<int>(0)](const auto&) {
    constexpr int kStatuses[] = {200, 503, 400, 200, 302};
    return Answer{kStatuses[++*posted % std::size(kStatuses)]};
  });
  open(On);

  Ids ids(300);
  std::iota(ids.begin(), ids.end(), 0);
  {
    const std::jthread flipper([this](const std::stop_token& stop) {
      while (!stop.stop_requested()) {
        pipeline->changeState(SaveOnly);
        pipeline->changeState(On);
      }
    });
    for (const int id : ids) submit({id}, id % 7 != 0);
  }
  EXPECT_TRUE(eventually([&] { return accepted().size() >= ids.size(); }));
  EXPECT_THAT(accepted(), testing::UnorderedElementsAreArray(ids));
}

}  // namespace
}  // namespace velmora
