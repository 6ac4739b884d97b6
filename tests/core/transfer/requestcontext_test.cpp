/*
 * Covers what callers and handlers may do with a request whose answer is still outstanding: wait,
 * cancel, drop the handle, throw, or stop it from inside a callback. `start` sends through the
 * executor and notes the error value that the handler receives. The test then answers through the
 * hooks of the manual host, on its own thread or another. Handlers run inside those hooks or
 * inside a cancel, which is why blocking and lifetime matter here.
 */
#include "core/transfer/requestcontext.h"

#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/transfer/executorimpl.h"
#include "core/transfer/send.h"
#include "tests/core/transfer/manualhost.h"
#include "tests/support/waiting.h"

namespace velmora::transfer {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Requests that are still in flight when `send` returns.
class RequestInFlightTest : public ManualHostTest {
 protected:
  /// Records the outcome in `heard`, and then runs `action`.
  std::shared_ptr<RequestHandle> start(const std::function<void()>& action = [] {}) {
    return send(executor, {}, [this, action](const http::Response& response) {
      heard.push_back(response.error.value());
      action();
    });
  }

  ExecutorImpl executor{engine};
  std::vector<int> heard;
};

constexpr int kCancelled = static_cast<int>(HttpErrorCode::cancelled);

TEST_F(RequestInFlightTest, WaitBlocksUntilTheAnswerIsThere) {
  const auto handle = start();
  std::thread answerer([&] {
    // Holds the answer back until the log shows that the waiting has begun, so that `wait` really
    // has to block.
    EXPECT_TRUE(test::eventually([&] { return log.contains("Begin wait for response"); }));
    host().status(202);
    host().complete();
  });
  EXPECT_EQ(handle->wait().status, 202);
  answerer.join();

  log.clear();
  // Cancelling a finished request leaves no trace in the log and does not change its response.
  handle->cancel();
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_EQ(handle->wait().status, 202);
}

TEST_F(RequestInFlightTest, AnErrorAfterTheStatusLineIsNoSuccess) {
  const auto handle = start();
  host().status(200);
  host().complete(HttpErrorCode::retriable);
  // The 200 that came before the error is not kept: the response has status 0 and only the error.
  EXPECT_EQ(handle->wait().status, 0);
  EXPECT_EQ(handle->wait().error, HttpErrorCode::retriable);
}

TEST_F(RequestInFlightTest, AStoppedRequestIsCancelledEvenIfTheHostRunsItToItsEnd) {
  // The ignored cancellation goes first because `heard` is not cleared between the rounds. It must
  // leave `heard` empty, and the accepted one then adds the single entry. In both rounds the
  // host's later 200 does not replace the cancelled result.
  for (const auto answer : {HttpErrorCode::cancel_ignored, HttpErrorCode::none}) {
    cancelResult = answer;
    const auto handle = start();
    handle->cancel();
    host().status(200);
    host().complete();
    EXPECT_EQ(handle->wait().error, HttpErrorCode::cancelled);
    EXPECT_EQ(heard.empty(), answer == HttpErrorCode::cancel_ignored);
  }
  EXPECT_THAT(heard, ElementsAre(kCancelled));
}

TEST_F(RequestInFlightTest, DroppingTheHandleCancelsWithoutAWordToTheHandler) {
  for (const auto answer : {HttpErrorCode::cancel_ignored, HttpErrorCode::none}) {
    cancelResult = answer;
    // The returned handle is a temporary that dies at the end of this statement, which cancels the
    // request.
    start();
    host().status(200);
    host().body(0, "late");
    host().complete();
  }
  EXPECT_THAT(cancelledIds, ElementsAre(42, 42));
  EXPECT_THAT(heard, IsEmpty());
}

TEST_F(RequestInFlightTest, ASendWithoutARequestIdFailsUnlessItWasAnswered) {
  requestId = 0;
  // An id of 0 counts as a failed send although the host reported no error. In the second half the
  // hooks have completed the request before the send callback returns, so the answer wins over the
  // missing id.
  EXPECT_EQ(start()->wait().error, HttpErrorCode::unknown);

  duringSend = [](const Hooks& hooks) {
    hooks.status(200);
    hooks.complete();
  };
  EXPECT_EQ(start()->wait().status, 200);
  EXPECT_THAT(heard, ElementsAre(1, 0));
}

TEST_F(RequestInFlightTest, AHandlerMayDropItsOwnHandle) {
  std::shared_ptr<RequestHandle> handle;
  // The lambda refers to the variable that holds its own handle, so the reset happens while that
  // request is still calling the handler. The first round gets there through a completion, the
  // second through `cancel` itself, since the host accepts the cancellation.
  handle = start([&] { handle.reset(); });
  host().complete();

  cancelResult = HttpErrorCode::none;
  handle = start([&] { handle.reset(); });
  handle->cancel();
  EXPECT_THAT(heard, ElementsAre(0, kCancelled));
}

TEST_F(RequestInFlightTest, AHandlerThatThrowsLeavesNobodyWaiting) {
  const auto handle = start([] { throw std::runtime_error("handler"); });
  host().status(200);
  host().complete();
  EXPECT_EQ(handle->wait().status, 200);
}

TEST_F(RequestInFlightTest, AResponderMayStopItsRequestInTheMiddleOfTheBody) {
  struct Impatient : http::CollectingResponder {
    void onBody(std::uint64_t, std::string_view) override { context->stop(); }
    void onCompletion() override { ADD_FAILURE(); }
    void onError(std::error_code) override { ADD_FAILURE(); }
    std::shared_ptr<RequestContext> context;
  } responder;
  responder.context = executor.createContext({});
  executor.execute(responder.context, responder);

  host().body(0, "enough");
  // Has to return although the host has not completed the request yet. The completion that follows
  // must reach neither `onCompletion` nor `onError`.
  responder.context->waitForCompletion();
  host().complete();
}

TEST_F(RequestInFlightTest, StopWaitsForAnotherThreadAlsoFromWithinAnotherRequestsHandler) {
  // In the second round the slow request is cancelled from its own handler first. A later cancel
  // from another thread must still wait for that handler, even though there is nothing left to
  // stop.
  for (const bool stoppedAlready : {false, true}) {
    SCOPED_TRACE(stoppedAlready);
    std::atomic<bool> inside = false;
    std::atomic<bool> stopReturned = false;
    std::shared_ptr<RequestHandle> slow;
    slow = send(executor, {}, [&](const http::Response&) {
      if (stoppedAlready) slow->cancel();
      inside = true;
      // Gives a `stop` that does not wait the time to return.
      EXPECT_FALSE(test::eventually([&] { return stopReturned.load(); }, std::chrono::seconds(1)));
    });
    // Copies the hooks, because `host()` will mean the other request once that one has been sent.
    std::thread completer([hooks = host()] { hooks.complete(); });
    EXPECT_TRUE(test::eventually([&] { return inside.load(); }));

    const auto other = start([&] {
      slow->cancel();
      stopReturned = true;
    });
    // Runs the other handler on this thread. Its cancel of `slow` can return only after the slow
    // handler has ended, about a second later.
    host().complete();
    completer.join();
    EXPECT_TRUE(stopReturned);
  }
}

}  // namespace
}  // namespace velmora::transfer
