#include <algorithm>
#include <future>
#include <random>
#include <vector>

#include "host/http/transport.h"
#include "tests/host/http/allocationlimit.h"
#include "tests/host/http/clienttest.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora::host {
namespace {

using test::Certificate;
using test::Reply;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::SizeIs;

TEST_F(HttpClientTest, CarriesARequestAndItsAnswerUnchanged) {
  std::string bytes(1'500'001, '\0');
  // The generator has its default seed, so each run sends the same bytes, zeros included. A body
  // that was treated as a C string would be cut at the first of them.
  std::ranges::generate(bytes, [random = std::mt19937()]() mutable { return char(random()); });
  const std::string text = std::string(300'000, 'a') + "ü";
  const std::string url = "https://other.velmora.example:8443/a/b?c=d%20e";
  service.answerNext({Reply(201).withBody(text)}, "/a/b");

  const auto response = perform({.url = url,
                                 .verb = http::Verb::Post,
                                 .headers = {{"X-Long", std::string(8191, 'v')}, {"x-b", "1: 2"}},
                                 .body = bytes});

  EXPECT_EQ(response.status, 201);
  EXPECT_FALSE(response.error);
  // A plain comparison keeps a failure from printing the whole body, here and for the request
  // below.
  EXPECT_TRUE(response.body == text);
  const auto requests = service.requests();
  ASSERT_THAT(requests, SizeIs(1));
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].url, url);
  EXPECT_TRUE(requests[0].body == bytes);
  EXPECT_EQ(requests[0].headers.at("x-long"), std::string(8191, 'v'));
  EXPECT_EQ(requests[0].headers.at("x-b"), "1: 2");
  EXPECT_EQ(requests[0].headers.at("user-agent"), "Velmora HTTP");
  EXPECT_FALSE(requests[0].headers.contains("content-type"));
}

TEST_F(HttpClientTest, SendsEachVerbWithNothingLeftOfTheRequestBefore) {
  // Leaves a body, an API key and a content type behind, none of which may leak into the requests
  // that follow.
  ASSERT_EQ(post().status, 200);
  for (const char* verb : {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
    SCOPED_TRACE(verb);
    ASSERT_TRUE(exchange({verb, kIngestUrl, {}, {}}));
    const auto request = service.requests().back();
    EXPECT_EQ(request.method, verb);
    EXPECT_EQ(request.body, "");
    EXPECT_FALSE(request.headers.contains("x-api-key"));
  }
}

TEST_F(HttpClientTest, ReportsTheHeadersAndTheBodyOfEveryStatus) {
  for (const int status : {200, 302, 304, 401, 404, 429, 503}) {
    SCOPED_TRACE(status);
    service.answerNext({Reply(status).withHeader("Retry-After", "120").withBody("why")});
    const auto response = post();
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.getRetryAfter(), std::chrono::seconds(120));
    // HTTP allows no body with a 304, so the text given to the service does not arrive.
    EXPECT_EQ(response.body, status == 304 ? "" : "why");
  }
}

TEST_F(HttpClientTest, GivesEachRequestItsOwnIdAndCancelsNone) {
  const test::LogCapture log;
  // Each post asks for an engine anew, yet the ids go on from 1 to 2. The count must not have been
  // used earlier in this process.
  post();
  post();
  EXPECT_TRUE(log.contains("Perform request=1 scheduled=1"));
  EXPECT_TRUE(log.contains("Perform request=2 scheduled=1"));
  // Request 2 is over by now, and cancelling it is ignored rather than reported as a success.
  EXPECT_EQ(transfer::TransferEngine::create()->cancel(2), HttpErrorCode::cancel_ignored);
}

TEST(ResponseHeadersTest, AreTrimmedAndLowerCasedAndTheLastOfANameHolds) {
  // The status line has no colon and is skipped. Only the first colon parts name from value, so
  // "A: b" stays whole, and blanks are trimmed but the tab is kept. The empty line does not end
  // the parsing, and the last line counts without a line break.
  EXPECT_THAT(parseResponseHeaders("HTTP/1.1 200 OK\r\nTwice: 1\r\nBlank:   \r\n"
                                   " Spaced Name :  A: b\t \r\ntwice:2\r\n\r\nunended: x"),
              ElementsAre(Pair("blank", ""), Pair("spaced name", "A: b\t"), Pair("twice", "2"),
                          Pair("unended", "x")));
}

TEST_F(HttpClientTest, FailsWithoutAnAnswerFromTheServiceAndRecovers) {
  // A 407 asks for proxy credentials, so it does not count as an answer of the service.
  for (const Reply& answer : {Reply::dropped(), Reply(407)}) {
    service.answerNext({answer});
    EXPECT_THAT(post(), IsFailedSend());
  }
  for (const char* url : {"", "ingest.velmora.example/ingest", "https://", "file:///"}) {
    EXPECT_THAT(perform({.url = url}), IsFailedSend()) << url;
  }
  // Only the dropped request and the 407 arrived; none of the four URLs led to a request.
  EXPECT_THAT(service.requests(), SizeIs(2));
  EXPECT_EQ(post().status, 200);
}

TEST_F(HttpClientTest, SendsNothingToAServerThatCannotProveItsName) {
  ASSERT_EQ(post().status, 200);
  for (const Certificate certificate : {Certificate::Untrusted, Certificate::WrongName}) {
    service.present(certificate);
    // The first may fail merely because the connection that was kept has been closed.
    EXPECT_THAT(post(), IsFailedSend());
    EXPECT_THAT(post(), IsFailedSend());
  }
  // Still only the first post: a request must not be sent before the certificate has been checked.
  EXPECT_THAT(service.requests(), SizeIs(1));
  service.present(Certificate::Valid);
  EXPECT_EQ(post().status, 200);
}

TEST_F(HttpClientTest, ALineBreakInATokenCannotAddAHeader) {
  // A break inside the value has the whole request refused, while one at the very end, as a token
  // read from a file may have, is dropped.
  EXPECT_THAT(perform({.url = kIngestUrl, .headers = {{"access-token", "a\r\nx-added: 1"}}}),
              IsFailedSend());
  perform({.url = kIngestUrl, .headers = {{"access-token", "read from a file\n"}}});

  const auto requests = service.requests();
  ASSERT_THAT(requests, SizeIs(1));
  EXPECT_EQ(requests[0].headers.at("access-token"), "read from a file");
}

TEST_F(HttpClientTest, KeepsTheStatusButNoneOfABodyThatItCannotReadInFull) {
  const Reply answer = Reply(200).withHeader("X-Kept", "yes").withBody(std::string(3 << 20, 'x'));
  const auto expectOnlyStatusAndHeaders = [](const http::Response& response) {
    EXPECT_EQ(response.status, 200);
    EXPECT_FALSE(response.error);
    EXPECT_EQ(response.getHeader("x-kept"), "yes");
    EXPECT_EQ(response.body.size(), 0U);
  };
  // Both answers are queued before the limit is set, as a copy of the 3 MiB body needs a block
  // larger than the 1 MiB that is allowed then.
  service.answerNext({answer.cutShort(), answer});

  expectOnlyStatusAndHeaders(post());
  const test::AllocationLimit limit(1 << 20);
  expectOnlyStatusAndHeaders(post());
}

TEST_F(HttpClientTest, NeverTurnsAPostIntoAGet) {
  // Would be served if the client followed; the check at the end proves that it never asked.
  service.answerNext({200}, "/moved");
  // Clients commonly repeat a POST as a GET after these statuses, which would lose the events. The
  // redirect itself is reported instead.
  for (const int status : {301, 302, 303}) {
    service.answerNext({redirect(status, "/moved")});
    EXPECT_EQ(post().status, status);
  }
  EXPECT_THAT(service.requests("/moved"), IsEmpty());
}

TEST_F(HttpClientTest, FollowsTheRedirectsThatKeepTheRequest) {
  for (const int status : {307, 308}) {
    service.answerNext({redirect(status, "https://ingest.velmora.example/ingest?again")});
    EXPECT_EQ(post().status, 200) << status;
    EXPECT_EQ(service.requests().back().url, "https://ingest.velmora.example/ingest?again");
  }
  // One event for each status, so the body was sent again to the new address.
  EXPECT_THAT(service.events(), SizeIs(2));

  service.addUser("token", {{"name", "Ada"}});
  for (const int status : {301, 302, 303, 307, 308}) {
    // The relative location resolves against /old/profile to /oka/profile. A GET has no body to
    // lose, so all five statuses are followed, and the user is found only if the authorization
    // goes along.
    service.answerNext({redirect(status, "../oka/profile")}, "/old/profile");
    const auto response = perform({.url = "https://id.velmora.example/old/profile",
                                   .headers = {{"Authorization", "Bearer token"}}});
    EXPECT_EQ(response.body, R"({"name": "Ada"})") << status;
  }
}

TEST_F(HttpClientTest, RefusesARedirectOutOfHttpsOrWithoutEnd) {
  for (const char* location : {"http://ingest.velmora.example/ingest", "file:///"}) {
    service.answerNext({redirect(307, location)});
    EXPECT_THAT(post(), IsFailedSend()) << location;
  }
  // One request for each post, so neither location was asked.
  EXPECT_THAT(service.requests(), SizeIs(2));

  // With a single answer to choose from, every request is redirected to its own address. The post
  // returns only because the client gives up after some number of redirects.
  service.answerAtRandom(0, {redirect(307, "/ingest")});
  EXPECT_THAT(post(), IsFailedSend());
}

TEST_F(HttpClientTest, AStalledRequestHoldsUpNoOther) {
  service.answerNext({Reply(202).stalled()});
  auto stalled = std::async(std::launch::async, [] { return post(); });
  // Makes sure that the stalled request is under way before the others start.
  ASSERT_TRUE(test::eventually([&] { return !service.requests().empty(); }));

  std::vector<std::future<void>> senders(6);
  for (auto& sender : senders) {
    sender = std::async(std::launch::async, [] {
      for (int request = 0; request < 5; ++request) EXPECT_EQ(post().status, 200);
    });
  }
  // The destructor of a future from std::async waits for its task, so all 6 x 5 posts have been
  // answered after this.
  senders.clear();
  EXPECT_THAT(service.events(), SizeIs(30));

  service.release();
  EXPECT_EQ(stalled.get().status, 202);
  // The stalled request's event is listed only now that its answer has gone out.
  EXPECT_THAT(service.events(), SizeIs(31));
}

}  // namespace
}  // namespace velmora::host
