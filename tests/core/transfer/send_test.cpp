/*
 * Sends requests through the executor and the engine to a scripted transport, and checks both what
 * the transport saw and what the caller got back. `post` waits on the handle for the plain
 * response, while the typed `send` also parses the body and passes value and response to a
 * handler. Failures at each stage, from a refused send to malformed JSON, have to end up in the
 * response's error. A missing send callback is the exception, as it throws.
 */
#include "core/transfer/send.h"

#include <gmock/gmock.h>

#include <optional>
#include <thread>
#include <unordered_map>

#include "core/transfer/executorimpl.h"
#include "core/transfer/hook/callbacks.h"
#include "tests/support/errors.h"
#include "tests/support/logcapture.h"
#include "tests/support/scriptedtransport.h"
#include "tests/support/waiting.h"

namespace velmora::transfer {
namespace {

using test::Answer;
using StringMap = std::unordered_map<std::string, std::string>;

class SendTest : public testing::Test {
 protected:
  http::Response post(http::Request request = {}) {
    // The handle lives until the end of this statement, so the request is answered before the
    // handle is dropped. The response is returned by value for the same reason.
    return send(executor, std::move(request))->wait();
  }

  test::LogCapture log;
  // Optional so that a test can take the host away early. It comes before the engine, which needs
  // a host when it is created.
  std::optional<test::ScriptedTransport> transport{std::in_place};
  std::shared_ptr<TransferEngine> engine = TransferEngine::create();
  ExecutorImpl executor{engine};
};

TEST_F(SendTest, CarriesARequestAndItsAnswerWithoutLoggingHeadersOrBodies) {
  http::Request request{"https://localhost/ingest",
                        http::Verb::Post,
                        {{"x-api-key", "secret key"}, {"Authorization", "Bearer secret token"}},
                        "secret body"};
  // The cast wraps after 256 steps, so the body holds each byte value many times, zero included.
  // Anything that treated it as a C string would cut it short.
  for (int i = 0; i < 5000; ++i) request.body += static_cast<char>(i);
  transport->answerWith({503, {{"Retry-After", "7"}}, "secret answer"});

  const http::Response response = post(request);

  const http::Request seen = transport->requests().at(0);
  EXPECT_EQ(seen.url, request.url);
  EXPECT_EQ(seen.verb, request.verb);
  EXPECT_EQ(seen.headers, request.headers);
  EXPECT_EQ(seen.body, request.body);
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(response.error, http::Status::ServiceUnavailable);
  EXPECT_EQ(response.getRetryAfter().count(), 7);
  EXPECT_EQ(response.body, "secret answer");
  EXPECT_TRUE(log.contains("info: http: Request: POST https://localhost/ingest"));
  // Both header values and both bodies contain this word, so a single search covers them all.
  EXPECT_FALSE(log.contains("secret"));
}

TEST_F(SendTest, GivesTheReasonWhyARequestDidNotGoOut) {
  transport->answerWith({.sendError = HttpErrorCode::retriable});
  EXPECT_EQ(post().error, HttpErrorCode::retriable);
  transport.reset();
  EXPECT_EQ(post().error, HttpErrorCode::unknown);
  engine->stop();
  EXPECT_EQ(post().error, HttpErrorCode::offline);
  // One line for each of the three failed posts: refused by the host, sent without a host, and
  // sent on a stopped engine.
  EXPECT_EQ(log.count("error: http: Request failed synchronously!"), 3u);

  // A stopped engine would refuse the send as offline, so it has to run again for the missing
  // callback to show.
  engine->start();
  velmora_http_setSendRequestCallback(nullptr);
  const auto unheard = [](const http::Response&) { ADD_FAILURE(); };
  EXPECT_EQ(test::errorOf([&] { static_cast<void>(send(executor, {}, unheard)); }),
            ErrorCode::http_callback_not_set);
}

TEST_F(SendTest, EveryJsonRequestEndsWithAValueOrAnError) {
  const std::string document = R"({"flag":"on"})";
  // Each answer with the error it must lead to. Only the success statuses, here 200 and 299, get
  // as far as the parser, where an empty body or a missing brace gives a JSON error. A 401 becomes
  // the error itself. For 0, 304 and 600 the error is unknown, even though the body would parse.
  const std::pair<Answer, std::error_code> cases[] = {
      {{200, {}, document}, {}},
      {{299, {}, document}, {}},
      {{200}, JsonErrorCode::DocumentEmpty},
      {{200, {}, R"({"flag":"on")"}, JsonErrorCode::ObjectMissCommaOrCurlyBracket},
      {{401, {}, document}, http::Status::Unauthorized},
      {{0, {}, document}, HttpErrorCode::unknown},
      {{304, {}, document}, HttpErrorCode::unknown},
      {{600, {}, document}, HttpErrorCode::unknown},
      {{.status = 0, .sendError = HttpErrorCode::retriable}, HttpErrorCode::retriable},
  };
  for (const auto& [answer, error] : cases) {
    SCOPED_TRACE(std::to_string(answer.status) + answer.body);
    transport->answerWith(answer);
    std::vector<std::pair<StringMap, std::error_code>> heard;
    const auto handle = send<StringMap, StringMapParser>(
        executor, {}, [&](const StringMap& value, const http::Response& response) {
          heard.emplace_back(value, response.error);
        });

    // With any error the handler gets an empty map, never a partly filled one.
    const StringMap expected = error ? StringMap() : StringMap{{"flag", "on"}};
    EXPECT_THAT(heard, testing::ElementsAre(testing::Pair(expected, error)));
    // The handle keeps the raw status and body, also when parsing them failed.
    EXPECT_EQ(handle->wait().status, answer.status);
    EXPECT_EQ(handle->wait().body, answer.body);
  }
  EXPECT_TRUE(log.contains("error: http: HTTP status 304 NotModified was neither success nor"));
  EXPECT_EQ(transport->requests().at(0).verb, http::Verb::Get);
}

TEST_F(SendTest, RequestsOfSeveralThreadsRunSideBySide) {
  constexpr int kThreads = 4;
  test::Gate gate;
  transport->setHandler([&](const http::Request& request) {
    // Holds every request inside the transport. If one send blocked the others, the gate would
    // never count all four.
    gate.pass();
    return Answer{.body = request.url};
  });
  std::vector<std::thread> senders;
  for (int i = 0; i < kThreads; ++i) {
    senders.emplace_back([this, url = std::to_string(i)] { EXPECT_EQ(post({url}).body, url); });
  }

  EXPECT_TRUE(gate.reached(kThreads));
  gate.open();
  // The transport goes before the threads are joined, and yet each sender must still get its own
  // url back as the body.
  transport.reset();
  for (auto& sender : senders) sender.join();
}

}  // namespace
}  // namespace velmora::transfer
