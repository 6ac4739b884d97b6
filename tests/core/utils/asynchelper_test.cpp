/*
 * Tests polling with a condition and with a future, using periods of a millisecond to stay quick.
 * The conditions count their own calls, which shows how often they are asked.
 */
#include "core/utils/asynchelper.h"

#include <gmock/gmock.h>

#include "core/types/errors.h"
#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

TEST(AsyncHelperTest, PollsUntilTheConditionHoldsAndSaysSoOnce) {
  const test::LogCapture log;
  int tests = 0;
  EXPECT_TRUE(waitFor([&] { return ++tests > 3; }, "x", 1ms));
  // Calls 1 to 3 are false, the fourth holds, and one more follows it. A condition therefore has
  // to bear being asked again.
  EXPECT_EQ(tests, 5);
  EXPECT_THAT(log.lines(), ElementsAre("info: utils: Begin wait for x to be complete",
                                       "info: utils: waiting for x to be complete",
                                       "info: utils: End wait for x to be complete"));
}

TEST(AsyncHelperTest, GivesUpWhenThePeriodsAddUpToTheTimeout) {
  for (const auto timeout : {0ms, 3ms}) {
    int tests = 0;
    EXPECT_FALSE(waitFor([&] { return ++tests < 0; }, "x", 1ms, timeout));
    // One call for each period plus two: 2 calls for no timeout, 5 for 3 ms.
    EXPECT_EQ(tests, timeout.count() + 2);
  }
}

TEST(AsyncHelperTest, GivesAFuturesValueItsExceptionOrTheFallback) {
  const auto wait = [](const PendingResult& future) {
    return waitForResult(future, ErrorCode::timeout, "x", 1ms, 2ms);
  };
  const auto package = [] {
    return vexal::v1::package<std::error_code()>(
        [] { return std::error_code(ErrorCode::opt_out); });
  };

  auto [packaged, future] = package();
  EXPECT_EQ(wait(future), ErrorCode::timeout);
  packaged();
  EXPECT_EQ(wait(future), ErrorCode::opt_out);

  // Keeps only the future. The task is destroyed without having run, so waiting throws instead of
  // giving the fallback.
  const PendingResult broken = package().second;
  EXPECT_THROW(wait(broken), vexal::v1::future_error);
}

}  // namespace
}  // namespace velmora
