/*
 * Checks how the engine tracks requests between the send call and the host's hooks. The fixture's
 * `send` gives the engine the only strong reference to a responder and keeps a weak one, so an
 * expired `responder` shows that the engine has let go. Errors passed to the error handler collect
 * in `reported`. The tests then vary when the host completes: during the send, racing with it,
 * after it, or not at all.
 */
#include "core/transfer/transferengine.h"

#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/transfer/transferimpl.h"
#include "tests/core/transfer/manualhost.h"
#include "tests/support/errors.h"
#include "tests/support/waiting.h"

namespace velmora::transfer {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class TransferEngineTest : public ManualHostTest {
 protected:
  TransferEngineTest() {
    engine->setErrorHandler([this](std::error_code error, const std::string& message) {
      reported.emplace_back(error, message);
    });
  }

  /// Sends `request`, and leaves the engine as the only owner of its responder.
  std::error_code send(http::Request request = {}) {
    auto transfer = std::make_shared<TransferImpl>(std::move(request), engine);
    // Taken before the move below, which leaves `transfer` empty.
    responder = transfer;
    std::uint32_t id = 0;
    return engine->send(http::Verb::Get, "https://localhost/", std::move(transfer), id);
  }

  std::weak_ptr<TransferImpl> responder;
  std::vector<std::pair<std::error_code, std::string>> reported;
};

TEST_F(TransferEngineTest, ThrowsWhenTheHostLacksACallbackOrASession) {
  velmora_http_setSendRequestCallback(nullptr);
  velmora_http_setCancelRequestCallback(nullptr);
  velmora_http_setNewSessionCallback(nullptr);
  // The fixture's engine already has its session, so this send fails for lack of its own callback.
  // Creating another engine fails on the missing session callback.
  EXPECT_EQ(test::errorOf([&] { send(); }), ErrorCode::http_callback_not_set);
  EXPECT_EQ(test::errorOf([&] { engine->cancel(1); }), ErrorCode::http_callback_not_set);
  EXPECT_EQ(test::errorOf(TransferEngine::create), ErrorCode::http_callback_not_set);

  velmora_http_setNewSessionCallback([]() -> velmora_http_session { return nullptr; });
  EXPECT_EQ(test::errorOf(TransferEngine::create), ErrorCode::http_session_creation_failed);

  // The send that threw is not in progress any more.
  engine->stop();
  velmora_http_setDeleteSessionCallback(nullptr);
  // Without a delete callback the engine can only warn, since it is being destroyed.
  engine.reset();
  EXPECT_TRUE(log.contains("warn: transfer: http delete session callback not set"));
}

TEST_F(TransferEngineTest, HoldsAResponderExactlyAsLongAsItsRequestIsInFlight) {
  // The host gives both the same id.
  ASSERT_FALSE(send());
  // The next send overwrites `responder`, so the first one is remembered here.
  const auto first = responder;
  ASSERT_FALSE(send());
  // Both requests have id 42. Ending the second must release just that one, so the id cannot be
  // what tells them apart.
  taken[1].complete();
  EXPECT_TRUE(responder.expired());
  EXPECT_FALSE(first.expired());

  duringSend = [](const Hooks& hooks) { hooks.complete(); };
  ASSERT_FALSE(send());
  EXPECT_TRUE(responder.expired());

  // The first request was never completed, so destroying the engine has to release its responder
  // and close the session.
  engine.reset();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(closedSessions, 1);
}

TEST_F(TransferEngineTest, ReleasesARequestWhoseCompletionRacesWithTheSendCall) {
  for (int round = 0; round < 200; ++round) {
    std::thread completer;
    // The inner lambda copies the hooks, because the reference ends with the callback. The thread
    // may complete the request before or after the send returns, and the repeated rounds give both
    // orders a chance. Whichever side comes last has to release the responder.
    duringSend = [&](const Hooks& hooks) { completer = std::thread([=] { hooks.complete(); }); };
    EXPECT_FALSE(send());
    completer.join();
    ASSERT_TRUE(responder.expired());
  }
}

TEST_F(TransferEngineTest, ReportsFailuresButNotCancellationsToTheErrorHandler) {
  ASSERT_FALSE(send());
  host().complete(HttpErrorCode::cancelled);
  ASSERT_FALSE(send());
  host().complete(HttpErrorCode::non_retriable, "bad certificate");
  ASSERT_FALSE(send());
  host().complete(HttpErrorCode::retriable, nullptr);
  // The host refuses this send, so no hook follows. The engine reports it with a message of its
  // own and releases the responder at once.
  sendResult = HttpErrorCode::unknown;
  EXPECT_EQ(send(), HttpErrorCode::unknown);

  EXPECT_TRUE(responder.expired());
  // The cancelled completion is missing from the list, and a null message arrives as an empty
  // string.
  EXPECT_THAT(reported, ElementsAre(Pair(HttpErrorCode::non_retriable, "bad certificate"),
                                    Pair(HttpErrorCode::retriable, ""),
                                    Pair(HttpErrorCode::unknown, "failed to send request")));
}

TEST_F(TransferEngineTest, StopRefusesNewSendsAndWaitsForThoseInProgress) {
  test::Gate gate;
  std::atomic<bool> stopped = false;
  // Keeps the first send inside the host callback, so `stop` finds a send in progress.
  duringSend = [&](const Hooks&) { gate.pass(); };
  std::thread sender([&] { EXPECT_FALSE(send()); });
  EXPECT_TRUE(gate.reached());
  std::thread stopper([&] {
    engine->stop();
    stopped = true;
  });

  // Waiting for this line makes sure that `stop` has begun before the next send is tried. That
  // send is turned away as offline without reaching the host, hence the single entry in `taken`,
  // and it is not reported as an error.
  EXPECT_TRUE(test::eventually([&] { return log.contains("waiting for active send calls"); }));
  EXPECT_EQ(send(), HttpErrorCode::offline);
  EXPECT_FALSE(stopped);
  gate.open();
  sender.join();
  stopper.join();
  EXPECT_EQ(taken.size(), 1u);
  EXPECT_THAT(reported, IsEmpty());

  engine->start();
  EXPECT_FALSE(send());
}

TEST_F(TransferEngineTest, WritesOnlyHeadersThatFitTheirRecords) {
  // The longest texts that fit, as the terminator takes one more place: 1023 characters of a name,
  // 8191 of a value. The first two headers are one character over and must be left out.
  const std::string longestName(1023, 'c');
  const std::string longestValue(8191, 'v');
  ASSERT_FALSE(send({.url = "",
                     .headers = {{std::string(1024, 'a'), "name too long"},
                                 {"b", std::string(8192, 'v')},
                                 {longestName, longestValue},
                                 {"d", "short"}}}));
  std::vector<velmora_http_header> records(4);
  // Sits where the terminator of "short" belongs. If the hook did not write one, the value would
  // read "shortx".
  records[1].value[5] = 'x';
  std::uint32_t count = 99;

  // Three records would hold the two headers that fit, but the request has four headers, so
  // nothing is written and the count becomes 0.
  velmora_http_onRequestHeaders(host().session, records.data(), 3, &count, host().context);
  EXPECT_EQ(count, 0u);

  velmora_http_onRequestHeaders(host().session, records.data(), 4, &count, host().context);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(records[0].name, longestName);
  EXPECT_EQ(records[0].value, longestValue);
  EXPECT_STREQ(records[1].value, "short");
}

TEST_F(TransferEngineTest, IgnoresHooksWithoutAContextOrOfAnotherSession) {
  ASSERT_FALSE(send());
  log.clear();
  Hooks{host().session, nullptr}.complete();
  // Any pointer other than the fixture's address is a foreign session.
  Hooks{&log, host().context}.complete();

  EXPECT_FALSE(responder.expired());
  EXPECT_THAT(log.lines(),
              ElementsAre("error: transfer: No context!", "error: transfer: Mismatch in session"));
}

TEST_F(TransferEngineTest, KeepsAResponderExceptionFromTheHostAndStillEndsTheRequest) {
  // Takes any arguments, so it serves as body and as completion callback.
  const auto fail = [](const auto&...) { throw std::runtime_error("responder"); };
  ASSERT_FALSE(send());
  responder.lock()->setBodyCallback(fail);
  responder.lock()->setCompletionCallback(fail);
  host().body(0, "x");
  host().complete();

  EXPECT_TRUE(log.contains("Unexpected Exception in Responder::onResponseBody"));
  EXPECT_TRUE(log.contains("Unexpected Exception in Responder::onCompletion"));
  // The body hook that threw must count as ended, or the completion would be put off and the
  // responder kept.
  EXPECT_FALSE(log.contains("Deferring completion"));
  EXPECT_TRUE(responder.expired());
}

}  // namespace
}  // namespace velmora::transfer
