/*
 * Follows a single transfer from `perform` through the host's hooks to the one callback that ends
 * it. `renew` builds a transfer whose body, completion, error and cancel callbacks write to
 * `heard`, so the order and number of entries there are the main result. The cases play a host
 * that repeats or reorders chunks, answers cancellations in different ways, or sends events after
 * the end. Others cancel before the request is sent, during a running hook, or after the engine is
 * gone.
 */
#include "core/transfer/transferimpl.h"

#include <gmock/gmock.h>

#include <thread>

#include "tests/core/transfer/manualhost.h"
#include "tests/support/waiting.h"

namespace velmora::transfer {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class TransferTest : public ManualHostTest {
 protected:
  TransferTest() { renew(); }

  /// A new transfer whose callbacks write to `heard`.
  void renew() {
    heard.clear();
    transfer = std::make_shared<TransferImpl>(
        http::Request{"https://localhost/x", http::Verb::Post, {}, "0123456789"}, engine);
    transfer->setBodyCallback([this](std::uint64_t position, const std::string& chunk) {
      heard.push_back(std::to_string(position) + ":" + chunk);
    });
    transfer->setCompletionCallback([this](const TransferResponse& response) {
      heard.push_back("completed " + std::to_string(response.status) + response.body);
    });
    transfer->setErrorCallback([this](const TransferResponse& response) {
      heard.push_back(response.error.message() + " " + response.errorMessage);
    });
    transfer->setCancelCallback([this] { heard.push_back("cancelled"); });
  }

  std::string readBody(std::uint64_t offset, std::uint64_t capacity) {
    std::string buffer(16, '-');
    // Starts at 2 so that a hook which touches nothing yields "--". A body read to its end sets
    // the length to 0 and yields an empty string instead.
    std::uint64_t length = 2;
    velmora_http_onRequestBody(host().session, offset, buffer.data(), &length, capacity,
                               host().context);
    return buffer.substr(0, static_cast<std::size_t>(length));
  }

  std::vector<std::string> heard;
  std::shared_ptr<TransferImpl> transfer;
};

TEST_F(TransferTest, ServesTheRequestBodyWithinBothBoundsUntilItIsCancelled) {
  ASSERT_FALSE(transfer->perform());
  EXPECT_EQ(readBody(2, 4), "2345");
  // Three of the ten bytes are left from position 7, so the body's end limits the read here. In
  // the read before, the capacity of 4 did.
  EXPECT_EQ(readBody(7, 16), "789");
  EXPECT_EQ(readBody(10, 16), "");
  // Cut to 32 bits this offset would be 0, and the body would be served again from its start.
  EXPECT_EQ(readBody(1ULL << 32, 16), "");

  cancelResult = HttpErrorCode::none;
  transfer->cancel();
  EXPECT_EQ(readBody(0, 4), "--");
}

TEST_F(TransferTest, DeliversChunksInOrderWhateverTheHostRepeats) {
  ASSERT_FALSE(transfer->perform());
  host().status(200);
  // An empty chunk must not occupy its position, or the "ef" sent later to 4 would be refused.
  host().body(4, "");
  // Early chunks are held until the bytes before them arrive. The repeat at 2 is refused while the
  // first copy still waits, and nothing can be heard yet because position 0 is missing.
  host().body(2, "cd");
  host().body(2, "??");
  EXPECT_THAT(heard, IsEmpty());
  // Closes the gap, so 0 and then 2 are delivered. The repeat that follows is refused too, as
  // those bytes have already gone out, which makes two log lines in all.
  host().body(0, "ab");
  host().body(0, "??");
  host().body(4, "ef");
  host().complete();

  EXPECT_THAT(heard, ElementsAre("0:ab", "2:cd", "4:ef", "completed 200"));
  EXPECT_EQ(log.count("Failed to add response data at position: "), 2u);
  EXPECT_TRUE(
      log.contains("info: transfer: Request completed sucessfully. url=https://localhost/x, "
                   "status=200 Ok, reason=Why, verb=POST, latency="));
}

TEST_F(TransferTest, KeepsTheBodyForTheCompletionIfNoCallbackTakesIt) {
  // With no callback to take the chunks they are gathered, still by position: "b" at 1 and "a" at
  // 0 become "ab" in the completed response.
  transfer->setBodyCallback(nullptr);
  duringSend = [](const Hooks& hooks) {
    hooks.status(201);
    hooks.body(1, "b");
    hooks.body(0, "a");
    hooks.complete();
  };
  ASSERT_FALSE(transfer->perform());

  EXPECT_THAT(heard, ElementsAre("completed 201ab"));
  // The line carries the id although all hooks ran inside the send callback.
  EXPECT_TRUE(log.contains("Normal-completion accepted; request=42"));
}

TEST_F(TransferTest, EndsOnceWhateverTheHostMakesOfACancellation) {
  // The host's answer to the cancel request and what must be heard in the end. Only an ignored
  // cancellation leaves the end to the host, so its error is heard. After the other answers the
  // transfer counts as cancelled, and the completion that still comes is dropped.
  const std::pair<HttpErrorCode, const char*> cases[] = {
      {HttpErrorCode::none, "cancelled"},
      {HttpErrorCode::invalid_input, "cancelled"},
      {HttpErrorCode::unknown, "cancelled"},
      {HttpErrorCode::cancel_ignored, "retriable timed out"},
  };
  for (const auto& [answer, outcome] : cases) {
    SCOPED_TRACE(static_cast<int>(answer));
    renew();
    cancelledIds.clear();
    cancelResult = answer;
    ASSERT_FALSE(transfer->perform());
    transfer->cancel();
    // A second cancel must not reach the host, so its id is listed once.
    transfer->cancel();
    host().complete(HttpErrorCode::retriable, "timed out");

    EXPECT_THAT(heard, ElementsAre(outcome));
    EXPECT_THAT(cancelledIds, ElementsAre(42));
  }
  EXPECT_EQ(log.count("Cancellation rejected; no completion callback received; request=42"), 1u);
}

TEST_F(TransferTest, OnceEndedItOnlyLogsWhatComesLate) {
  ASSERT_FALSE(transfer->perform());
  host().status(204);
  host().complete();
  log.clear();

  // The host has let go of the request, so the late events come straight to the responder side.
  transfer->cancel();
  transfer->onError(HttpErrorCode::retriable, "late");
  transfer->onCancellation();
  transfer->onCompletion();

  EXPECT_THAT(heard, ElementsAre("completed 204"));
  EXPECT_THAT(cancelledIds, IsEmpty());
  // Matches only the start of the line, because the rest holds a varying latency. Each late event
  // is summed up under its own outcome, while status and reason stay those of the real end.
  const auto summary = [](const char* outcome) {
    return testing::StartsWith(std::string("info: transfer: Request ") + outcome +
                               ". url=https://localhost/x, status=204 NoContent, reason=Why");
  };
  EXPECT_THAT(
      log.lines(),
      ElementsAre(
          "info: transfer: Begin Cancelling request=42",
          "info: transfer: End Cancelling request=42", summary("completed with error"),
          "info: transfer: Begin Error-completion errorCode=velmora_http_error:5 errorMsg=late "
          "request=42",
          "info: transfer: End Error-completion errorCode=velmora_http_error:5 errorMsg=late "
          "request=42",
          summary("is cancelled"),
          "info: transfer: Cancel-completion rejected; callbacks in progress or already "
          "completed; request=42",
          summary("completed sucessfully"),
          "info: transfer: Normal-completion rejected; already completed; request=42"));
}

TEST_F(TransferTest, IsCancelledWithoutTheHostBeforeItIsPerformed) {
  transfer->cancel();
  // The request still goes to the host, which is why `host()` can be used below. Its hooks must
  // not add anything after the cancellation, and the host is never asked to cancel.
  ASSERT_FALSE(transfer->perform());
  host().body(0, "late");
  host().complete();

  EXPECT_THAT(heard, ElementsAre("cancelled"));
  EXPECT_THAT(cancelledIds, IsEmpty());
}

TEST_F(TransferTest, DefersACancellationToTheEndOfTheRunningHook) {
  test::Gate gate;
  // Stops the hook thread in the middle of delivering "a", so that the cancellation arrives while
  // a hook is running.
  transfer->setBodyCallback([&](std::uint64_t, const std::string& chunk) {
    gate.pass();
    heard.push_back(chunk);
  });
  cancelResult = HttpErrorCode::none;
  ASSERT_FALSE(transfer->perform());
  // Waits for position 0, so it would be next in line once "a" has been delivered.
  host().body(1, "b");
  std::thread hook([&] { host().body(0, "a"); });
  EXPECT_TRUE(gate.reached());

  transfer->cancel();
  // `cancel` has returned without calling the cancel callback. The hook thread is held at the
  // gate, so reading `heard` here does not race with it.
  EXPECT_THAT(heard, IsEmpty());
  gate.open();
  hook.join();
  // The running callback finishes, the waiting "b" is dropped, and the cancellation comes last.
  EXPECT_THAT(heard, ElementsAre("a", "cancelled"));
}

TEST_F(TransferTest, OutlivesItsEngineAndItsHostsCancelCallback) {
  ASSERT_FALSE(transfer->perform());
  velmora_http_setCancelRequestCallback(nullptr);
  // The engine throws for the missing callback. The transfer catches that and logs it, so the
  // caller of `cancel` sees no exception.
  transfer->cancel();
  EXPECT_TRUE(log.contains("Unexpected exception http cancel request callback not set"));

  renew();
  ASSERT_FALSE(transfer->perform());
  // Keeps the sent transfer alive while `renew` replaces it with one that was not sent.
  const auto inFlight = transfer;
  renew();
  // Neither transfer may keep the engine alive. Without it, cancelling does nothing that can be
  // heard, and `perform` returns an error without calling a callback.
  engine.reset();
  inFlight->cancel();
  EXPECT_EQ(transfer->perform(), HttpErrorCode::unknown);
  EXPECT_THAT(heard, IsEmpty());
}

}  // namespace
}  // namespace velmora::transfer
