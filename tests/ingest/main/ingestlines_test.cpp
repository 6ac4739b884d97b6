#include "ingest/main/ingestlines.h"

#include <optional>

#include "core/types/errors.h"
#include "tests/ingest/main/instancefixture.h"
#include "tests/support/errors.h"
#include "tests/support/refusedwrites.h"

namespace velmora {
namespace {

using enum PipelineKind;
using testing::ElementsAre;
using testing::IsEmpty;

/// Hands batches back to lines that send nothing, as the pipeline of an orphan would.
class HandBackTest : public test::InstanceFixture {
 protected:
  void TearDown() override {
    close();
    InstanceFixture::TearDown();
  }

  void open() {
    provider.emplace(
        configGuid, [this](const std::string&) { return config; }, nullptr);
    preset.emplace(*provider);
    lines.emplace(*this, *provider, *preset, engine, layout / "0", false, [](std::error_code) {});
  }

  void close() {
    engine.stop();
    lines.reset();
  }

  std::error_code handBack(PipelineKind kind, BatchEvents& batch) {
    const LineCallbacks& callbacks = lines->callbacks();
    return test::errorOf([&] {
      (isAuth(kind) ? callbacks.authError : callbacks.anonError)(ErrorCode::unknown, batch);
    });
  }

  static bool isTaken(const BatchEvents& batch) {
    return batch.valid.empty() && batch.invalid.empty();
  }

  TaskEngine engine{TaskEngine::Form::Serial};
  std::optional<IngestConfigProvider> provider;
  std::optional<EventPreset> preset;
  std::optional<IngestLines> lines;
};

TEST_F(HandBackTest, SortsABatchIntoItsLineAndThatOfInvalidRecords) {
  open();
  BatchEvents authBatch{{payload(1), payload(2)}, {"bad", "worse"}};
  BatchEvents anonBatch{{payload(3)}, {"worst"}};
  EXPECT_FALSE(handBack(Auth, authBatch));
  EXPECT_FALSE(handBack(Anon, anonBatch));
  EXPECT_TRUE(isTaken(authBatch) && isTaken(anonBatch));
  const auto saved = debug::counterIndex(AuthInvalid, debug::Item::Event, debug::Action::Saved,
                                         debug::Reason::Success);
  EXPECT_EQ(lines->statistics().takeSnapshot().at("0").at(saved), 2);
  close();

  EXPECT_THAT(idsOf(eventsIn("0", Auth)), ElementsAre(1, 2));
  EXPECT_THAT(idsOf(eventsIn("0", Anon)), ElementsAre(3));
  EXPECT_THAT(recordsIn("0", AuthInvalid), ElementsAre("bad", "worse"));
  EXPECT_THAT(recordsIn("0", AnonInvalid), ElementsAre("worst"));
  auto warning = withSubtype(eventsIn("0", Meta), "decrypt");
  EXPECT_EQ(warning["event.count"], "2");
  EXPECT_EQ(warning["event.subcategory"], "Host");
}

TEST_F(HandBackTest, GoesOnPastWhatNoLineWillEverTake) {
  // Too small for the warning, too.
  config.filerotation.eventFileRotationSize = 100;
  config.filerotation.invalidEventFileRotationSize = 100;
  open();
  const std::string tooBig(200, 'x');
  BatchEvents batch{{tooBig, payload(1)}, {tooBig, "bad"}};
  EXPECT_FALSE(handBack(Anon, batch));
  EXPECT_TRUE(isTaken(batch));

  lines->changeState(kSaveOnly, kOff);
  batch = {{payload(2), payload(3)}, {}};
  EXPECT_FALSE(handBack(Auth, batch));
  EXPECT_TRUE(isTaken(batch));
  close();

  EXPECT_THAT(idsOf(eventsIn("0", Anon)), ElementsAre(1));
  EXPECT_THAT(recordsIn("0", AnonInvalid), ElementsAre("bad"));
  EXPECT_THAT(recordsIn("0", Auth), IsEmpty());
  EXPECT_THAT(recordsIn("0", Meta), IsEmpty());
}

TEST_F(HandBackTest, LeavesWhatTheDiskRefusesForAnotherAttempt) {
  if (!test::RefusedWrites::isPossible()) GTEST_SKIP();
  leave("0", Anon, {0});
  open();
  const std::string large = R"({"data":{"id":2,"text":")" + std::string(200'000, 'x') + "\"}}";
  BatchEvents batch{{payload(1), large, payload(3)}, {"bad"}};
  {
    const test::RefusedWrites nearlyFull(100'000);
    EXPECT_TRUE(handBack(Anon, batch));
  }
  EXPECT_EQ(batch.valid.size(), 2);
  EXPECT_EQ(batch.invalid.size(), 1);

  EXPECT_FALSE(handBack(Anon, batch));
  close();
  EXPECT_THAT(idsOf(eventsIn("0", Anon)), ElementsAre(0, 1, 2, 3));
  EXPECT_THAT(recordsIn("0", AnonInvalid), ElementsAre("bad"));
}

}  // namespace
}  // namespace velmora
