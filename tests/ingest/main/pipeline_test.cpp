/*
 * Drives a single pipeline through storing, sending, opting out and closing. `open` closes the old
 * pipeline and builds another over the same store folder, so a test can count what survived a
 * restart or reopen the events under another kind. Where the order of events matters, the gate
 * holds a post in flight while the test changes the state or closes the pipeline.
 */
#include <thread>

#include "tests/ingest/main/pipelinefixture.h"
#include "tests/support/errors.h"

namespace velmora {
namespace {

using test::Answer;
using test::errorOf;
using test::eventually;
using test::PipelineTest;
using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(PipelineTest, KeepsEventsThroughARestartAndSendsThemOnceItIsOn) {
  open(SaveOnly);
  submit({1, 2});
  submit({3}, false);
  pipeline->submitEvent("", true);
  open(SaveOnly);
  // Three events show that the unbatched one was stored too, since the line could not send, and
  // that the empty one was dropped.
  EXPECT_TRUE(log.contains("Open pipeline: num_events=3 name=main.events.0."));
  EXPECT_THAT(posts(), IsEmpty());

  pipeline->changeState(On);
  EXPECT_TRUE(drains());
  EXPECT_THAT(posts(), ElementsAre(Ids{1, 2, 3}));
}

TEST_F(PipelineTest, EncryptsOnlyTheValidKindsAndOnlyWhileEnabled) {
  config.filerotation.eventFileRotationSize = 1024;
  config.filerotation.invalidEventFileRotationSize = 1024;
  int id = 0;
  const auto storesInClear = [&](PipelineKind kind) {
    open(SaveOnly, kind);
    // All calls share one store folder, so a new id keeps the search from finding the event of an
    // earlier call.
    submit({++id});
    pipeline.reset();
    std::string bytes;
    for (const auto& file : std::filesystem::directory_iterator(storeFolder().native())) {
      bytes += test::readFile(file);
    }
    return bytes.find(event(id)) != std::string::npos;
  };
  EXPECT_FALSE(storesInClear(PipelineKind::Auth));
  EXPECT_TRUE(storesInClear(PipelineKind::AuthInvalid));
  config.security.encryptionEnabled = false;
  EXPECT_TRUE(storesInClear(PipelineKind::Auth));
}

TEST_F(PipelineTest, OffRefusesEventsAndDeletesThoseOfAnAuthLineOnly) {
  open(SaveOnly);
  submit({1, 2});
  pipeline->changeState(Off);
  EXPECT_EQ(errorOf([&] { submit({3}); }), ErrorCode::opt_out);
  EXPECT_EQ(pipeline->numEvents(), 2u);

  // Opens the same folder as an auth line, so the two events discarded are those that the
  // anonymous line kept.
  open(Off, PipelineKind::Auth);
  EXPECT_TRUE(eventually([&] { return emptyReports > 0; }));
  EXPECT_FALSE(storeFolder().exists());
  EXPECT_EQ(counted(Item::Event, Action::Discarded, Reason::OptOut), 2u);
}

TEST_F(PipelineTest, AnOptOutTakesTheBatchInFlightButNoEventThatComesAfterIt) {
  // A 503 would normally keep the batch for another try, so only the opt-out can make events 1 to
  // 3 disappear.
  holdPosts(503);
  open(On, PipelineKind::Auth);
  submit({1, 2, 3});
  ASSERT_TRUE(gate.reached());
  pipeline->changeState(Off);
  pipeline->changeState(On);
  submit({4, 5, 6});
  service.setHandler({});
  gate.open();

  EXPECT_TRUE(drains());
  EXPECT_THAT(accepted(), ElementsAre(4, 5, 6));
}

TEST_F(PipelineTest, AnOptOutLeavesNoEventThatRacedWithIt) {
  config.filerotation.eventFileRotationSize = 4096;
  for (int round = 0; round < 30; ++round) {
    open(SaveOnly, PipelineKind::Auth);
    // Submits without a break until the opt-out makes a call fail, so some call is likely to be
    // under way when the state changes.
    std::jthread host([&] {
      while (!errorOf([&] { submit({1}); })) continue;
    });
    EXPECT_TRUE(eventually([&] { return pipeline->numEvents() > 0; }));
    pipeline->changeState(Off);
    // The count is final only when the last submit has returned. An event that passed the state
    // check before the opt-out and was stored after it would show up here.
    host.join();
    ASSERT_EQ(pipeline->numEvents(), 0u);
  }
}

TEST_F(PipelineTest, PostsAnUnbatchedEventWithoutStoringIt) {
  open(On, PipelineKind::Auth);
  submit({1}, false);
  EXPECT_TRUE(eventually([&] { return counted(Item::Event, Action::Sent, Reason::Success) == 1; }));
  EXPECT_THAT(service.accepted(), ElementsAre(nlohmann::json{{"user", true}, {"id", 1}}));
  EXPECT_FALSE(storeFolder().exists());
}

TEST_F(PipelineTest, StoresAnUnbatchedEventThatWasNotDelivered) {
  // The batch is too large to fill, so the five stored events stay put until the flush.
  config.event.batchSize = 50;
  open(On);
  service.answerNext({{400}, {503}, {302}, Answer::failedSend()});
  submit({1, 2, 3, 4}, false);
  ASSERT_TRUE(eventually([&] { return pipeline->numEvents() == 4; }));
  // The fifth event fails before there is a request, hence four HTTP errors but five saved events
  // below.
  transferEngineFails = true;
  submit({5}, false);
  ASSERT_TRUE(eventually([&] { return pipeline->numEvents() == 5; }));

  transferEngineFails = false;
  EXPECT_FALSE(flush());
  EXPECT_THAT(accepted(), ElementsAre(1, 2, 3, 4, 5));
  EXPECT_EQ(counted(Item::Http, Action::Request, Reason::Error), 4u);
  EXPECT_EQ(counted(Item::Event, Action::Saved, Reason::Success), 5u);
}

class ClosingPipelineTest : public PipelineTest {
 protected:
  /// Closes the pipeline while a post is held at the gate, and opens it again.
  void reopenDuringThePost() {
    // `open` destroys the old pipeline before it makes the new one, so the kind is read first.
    // Closing blocks on the held post, which is why another thread has to open the gate. It gets
    // the number of waits logged so far, so that only those of this closing count.
    const auto kind = pipeline->kind();
    std::jthread opener([this, waits = log.count("Begin wait for active tasks")] {
      // The second wait of an On line, after that for its timers, is the one for its engine.
      EXPECT_TRUE(logs("Begin wait for active tasks", waits + enginesToStop));
      gate.open();
    });
    open(SaveOnly, kind);
  }

  // An On line logs two waits while it closes; a test that has switched it off sets 1.
  std::size_t enginesToStop = 2;
};

TEST_F(ClosingPipelineTest, StoresTheDirectPostsThatAreQueuedOrRefused) {
  holdPosts(503);
  open(On);
  // The first post is held and then refused, the second is still queued behind it, and both must
  // end up in the store.
  submit({1, 2}, false);
  ASSERT_TRUE(gate.reached());
  reopenDuringThePost();
  EXPECT_EQ(pipeline->numEvents(), 2u);
}

TEST_F(ClosingPipelineTest, KeepsNothingThatTheServiceAcceptedMeanwhile) {
  holdPosts(200);
  open(On);
  submit({1, 2, 3});
  ASSERT_TRUE(gate.reached());
  // The answer comes while the pipeline is closing, and the batch must still leave the store, or
  // it would be sent again after a restart.
  reopenDuringThePost();
  EXPECT_EQ(pipeline->numEvents(), 0u);
}

TEST_F(ClosingPipelineTest, StoresNothingForAUserWhoOptedOut) {
  holdPosts(503);
  open(On, PipelineKind::Auth);
  submit({1, 2}, false);
  submit({3});
  ASSERT_TRUE(gate.reached());
  pipeline->changeState(Off);
  enginesToStop = 1;
  reopenDuringThePost();
  EXPECT_EQ(pipeline->numEvents(), 0u);
  // Two direct posts and one stored event make three.
  EXPECT_EQ(counted(Item::Event, Action::Discarded, Reason::OptOut), 3u);
}

}  // namespace
}  // namespace velmora
