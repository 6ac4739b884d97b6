/*
 * Checks which failures are retried, after what delay, and how attempts are counted. The handler
 * asks its owner through a callback before each retry; the fixture's callback records the delay
 * and the attempt number and answers with a flag that the test can flip. One handler serves a
 * whole test, so its attempt count runs on from call to call.
 */
#include "core/http/retryhandler.h"

#include <gmock/gmock.h>

#include <vector>

#include "core/http/status.h"
#include "core/types/errors.h"
#include "tests/support/logcapture.h"

namespace velmora::http {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::ElementsAre;

class RetryHandlerTest : public testing::Test {
 protected:
  bool grant = true;
  milliseconds lastDelay{};
  std::vector<unsigned> attempts;
  // The callback reads the flag anew at each call, so a test can change the answer between two
  // retries.
  RetryHandler handler{250ms, [this](milliseconds delay, unsigned attempt) {
                         lastDelay = delay;
                         attempts.push_back(attempt);
                         return grant;
                       }};
};

TEST_F(RetryHandlerTest, RetriesOnlyTransientStatusesAndTheErrorsItWasGiven) {
  std::vector<int> retried;
  for (int status = 100; status < 700; ++status) {
    Response response;
    response.setStatus(status);
    if (handler.shouldRetry(response)) retried.push_back(status);
  }
  EXPECT_THAT(retried, ElementsAre(408, 429, 500, 502, 503, 504));

  EXPECT_FALSE(handler.shouldRetry({.error = HttpErrorCode::offline}));
  handler.addRetriableError(HttpErrorCode::offline);
  EXPECT_TRUE(handler.shouldRetry({.error = HttpErrorCode::offline}));
  EXPECT_FALSE(handler.shouldRetry({.error = ErrorCode{7}}));
  // Refused errors do not reach the callback: the six statuses take attempts 0 to 5, and the added
  // error takes 6.
  EXPECT_THAT(attempts, ElementsAre(0, 1, 2, 3, 4, 5, 6));
}

TEST_F(RetryHandlerTest, TakesTheServersDelayIfItNamesOne) {
  // Leading digits count as seconds even with text behind them. Zero, a negative number or a date
  // gives the handler's own 250ms, which does not grow although these rows are already attempts 3
  // to 5.
  const std::pair<const char*, milliseconds> cases[] = {
      {"5", 5s},    {" 30abc", 30s}, {"2147483647", 2'147'483'647s},
      {"0", 250ms}, {"-1", 250ms},   {"Wed, 21 Oct 2026 07:28:00 GMT", 250ms},
  };
  for (const auto& [header, delay] : cases) {
    SCOPED_TRACE(header);
    ASSERT_TRUE(handler.shouldRetry(
        {.headers = {{"Retry-After", header}}, .error = Status::TooManyRequests}));
    EXPECT_EQ(lastDelay.count(), delay.count());
  }
}

TEST_F(RetryHandlerTest, DoesNotCountARetryThatTheOwnerRefused) {
  const test::LogCapture log;
  grant = false;
  EXPECT_FALSE(handler.shouldRetry({.error = Status::BadGateway}));
  grant = true;
  EXPECT_TRUE(handler.shouldRetry({.error = Status::BadGateway}));

  // Both calls carry attempt 0, because the refused one did not advance the count.
  EXPECT_THAT(attempts, ElementsAre(0, 0));
  EXPECT_THAT(log.lines(),
              ElementsAre("info: http: Cancelled during wait before retry, erroring out"));
}

}  // namespace
}  // namespace velmora::http
