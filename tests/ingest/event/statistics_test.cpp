#include "ingest/event/statistics.h"

#include <gmock/gmock.h>

#include <thread>
#include <vector>

#include "core/types/errors.h"

namespace velmora::debug {
namespace {

TEST(StatisticsTest, TellsTheReasonFromTheEnginesOwnErrorsOnly) {
  const std::pair<std::error_code, Reason> cases[] = {
      {ErrorCode::invalid_json, Reason::Validation},
      {ErrorCode::invalid_event_format, Reason::Validation},
      {ErrorCode::opt_out, Reason::OptOut},
      {ErrorCode::event_too_big, Reason::PayloadSize},
      {ErrorCode::disk_full, Reason::Error},
      {HttpErrorCode::invalid_input, Reason::Error},
      {{22, std::generic_category()}, Reason::Error},
  };
  for (const auto& [error, reason] : cases) EXPECT_EQ(reasonForError(error), reason) << error;
}

TEST(StatisticsTest, LosesNoCountBetweenThreadsOrToASnapshot) {
  constexpr std::uint64_t kRounds = 5000;
  CacheStatistics statistics("3");
  {
    std::vector<std::jthread> threads(4);
    for (auto& thread : threads) {
      thread = std::jthread([&] {
        for (std::uint64_t i = 0; i < kRounds; ++i) {
          statistics.record("3", PipelineKind::Anon, Item::Event, Action::Sent, Reason::Success, 1);
          statistics.record("1", PipelineKind::Anon, Item::Event, Action::Sent, Reason::Success, 2);
          if (i % 100 == 0) statistics.takeSnapshot();
        }
      });
    }
  }

  const auto snapshot = statistics.takeSnapshot();
  const auto sent = counterIndex(PipelineKind::Anon, Item::Event, Action::Sent, Reason::Success);
  EXPECT_EQ(snapshot.at("3")[sent], 4 * kRounds);
  EXPECT_EQ(snapshot.at("1")[sent], 8 * kRounds);
}

}  // namespace
}  // namespace velmora::debug
