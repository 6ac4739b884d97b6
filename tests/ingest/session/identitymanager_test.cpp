/*
 * Checks how the identity manager fetches a user's profile and tracking flag for an access token,
 * and what it tells its owner. A test sets a token and calls `fetchInfo`, which starts the
 * requests that are needed and reports an operation in progress until the answers are in. The
 * scripted transport answers them, and each callback adds a line of text to `calls`, which `heard`
 * takes in the order of arrival. The gate holds a request or a callback midway, so that a new
 * token, a second fetch or a sign-out arrives at a chosen moment.
 */
#include "ingest/session/identitymanager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/http/status.h"
#include "core/transfer/transferengine.h"
#include "service/config/pathtojson.h"
#include "tests/support/logcapture.h"
#include "tests/support/scriptedtransport.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using test::Answer;
using test::eventually;
using testing::ElementsAre;

// The path tells the two services apart; whatever is not a profile request counts as one for the
// tracking flag.
bool asksForProfile(const http::Request& request) { return request.url.ends_with("/oka/profile"); }

/// The services take the token for the user's id.
std::string userOf(const http::Request& request) {
  // In the profile request the token follows seven other characters of the header, while the flag
  // request carries it bare.
  return asksForProfile(request) ? request.headers.at("Authorization").substr(7)
                                 : request.headers.at("Access-Token");
}

// The profile repeats the token as its user id, so "ann" comes back as "profile ann" and a test
// can tell whose answer got through.
Answer answerFor(const http::Request& request, const std::string& type = "type1",
                 const std::string& flag = "Opt-in") {
  if (!asksForProfile(request)) return {.body = R"({"tracking_flag":")" + flag + R"("})"};
  return {.body = R"({"account_type":")" + type + R"(","userId":")" + userOf(request) + R"("})"};
}

class IdentityManagerTest : public testing::Test {
 protected:
  void set(const std::string& path, const std::string& value) {
    ASSERT_FALSE(config.overwriteWith(service::config::pathToJson("reserved." + path, value)));
    // The provider gets `config` through a callback, so the restart makes the change take effect
    // for the manager.
    provider.restart();
  }

  // Gives no error once all that was asked for is known, so `!fetchInfo()` means that the fetch is
  // complete.
  std::error_code fetchInfo(bool skipQolm = false) {
    return manager.fetchInfo(skipQolm, Environment::Prod);
  }

  bool signIn(const std::string& token, bool skipQolm = false) {
    manager.setAccessToken(token);
    // Asking repeatedly is harmless, because a fetch does not repeat a request that is in flight
    // or already answered.
    return eventually([&] { return !fetchInfo(skipQolm); });
  }

  void hear(std::string call) {
    // The callbacks run on the engine's thread as well as on the one that sets the token, while
    // the test reads the list.
    const std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }

  /// Takes the calls of the callbacks, once there are `count` of them.
  std::vector<std::string> heard(std::size_t count) {
    EXPECT_TRUE(eventually([&] {
      const std::lock_guard lock(mutex);
      return calls.size() >= count;
    }));
    const std::lock_guard lock(mutex);
    // Hands over all calls so far, even beyond `count`, and leaves the list empty, so the next
    // `heard` counts from zero. After a timeout it returns what there is, and the comparison then
    // shows what is lacking.
    return std::exchange(calls, {});
  }

  static std::string meta(const char* service, std::error_code error, const std::string& text) {
    // Builds the expected text with the same function as the manager, so tests can compare the
    // whole event.
    return createServiceCallEvent(service, error, text).json;
  }

  test::LogCapture log;
  test::Gate gate;
  std::atomic<bool> holdsProfileCallback = false;
  std::mutex mutex;
  std::vector<std::string> calls;
  test::ScriptedTransport transport{[](const auto& request) { return answerFor(request); }};
  std::shared_ptr<transfer::TransferEngine> engine = transfer::TransferEngine::create();
  SessionConfigProvider::Config config;
  SessionConfigProvider provider{[this] { return config; }, {}};
  // Declared last and so destroyed first, while the list, the mutex and the engine that its
  // callbacks use still exist.
  IdentityManager manager{
      provider,
      [this] { return engine; },
      {.ready = [this] { hear("ready"); },
       .profile =
           [this](const auto& profile) {
             // Only a real profile stops at the gate, so the "no profile" of a new token passes.
             // It stops before the call is recorded, which leaves the announcement half done.
             if (profile && holdsProfileCallback) gate.pass();
             hear(profile ? "profile " + profile->userId : "no profile");
           },
       .metaEvent = [this](const MetaEvent& event) { hear(event.json); },
       .error = [this](ErrorCode code) { hear(make_error_code(code).message()); }}};
};

TEST_F(IdentityManagerTest, AsksEachServiceOnceAndTellsItsOwner) {
  set("identity.endpoint.prod.urn", "id.test");
  set("permission.endpoint.prod.urn", "flag.test");
  EXPECT_FALSE(manager.hasAccessToken());
  // There is no token yet to ask with; the same call gives an operation in progress once there is
  // one.
  EXPECT_EQ(manager.fetchInfo(false, Environment::Stage), std::errc::operation_not_supported);

  manager.setAccessToken("ann");
  EXPECT_TRUE(manager.hasAccessToken());
  EXPECT_FALSE(manager.isAllowed());
  // Skips the tracking flag, so one request for the profile completes this fetch.
  EXPECT_EQ(fetchInfo(true), std::errc::operation_in_progress);
  EXPECT_TRUE(eventually([&] { return !fetchInfo(true); }));
  // The first call comes from setting the token, the other three from the answer.
  EXPECT_THAT(heard(4), ElementsAre("no profile", "profile ann", "ready",
                                    meta("OKA", {}, R"({"account_type":"type1"})")));
  EXPECT_EQ(transport.requestCount(), 1u);

  // The profile is known by now, so only the flag is requested, and the two fetches together make
  // two requests.
  EXPECT_EQ(manager.fetchInfo(false, Environment::Stage), std::errc::operation_in_progress);
  EXPECT_TRUE(eventually([&] { return !fetchInfo(); }));
  EXPECT_THAT(heard(2), ElementsAre("ready", meta("QOLM", {}, R"({"tracking_flag":"Opt-in"})")));
  const auto url = [](const char* text) { return testing::Field(&http::Request::url, text); };
  EXPECT_THAT(transport.requests(), ElementsAre(url("https://id.test/oka/profile"),
                                                url("https://flag.test/fetch_user_tracking_flag")));
}

// In the first pattern each capital can start a new group, so the ways to split the long domain
// double with every letter. The lower-case "x" at its end rules out a match, and the check still
// has to come to a refusal.
TEST_F(IdentityManagerTest, AllowsByAccountTypeMailDomainAndTrackingFlag) {
  set("identity.accountTypeDomainAllowList",
      R"({"type2": [], "type3": ["(?:[A-Z][^ ]* *)+", "own\\.test"]})");
  const struct {
    std::string type, user, flag;
    bool allowed;
  } cases[] = {
      {"TYPE1", "a@any.test", "Opt-in", true},
      {"type1", "a@any.test", "opt-OUT", false},
      {"type4", "a@own.test", "", false},
      {"", "a@own.test", "", false},
      {"type2", "a@own.test", "", false},
      {"Type3", "a@own.test", "", true},
      {"type3", "own.test", "", true},
      {"type3", "a@b@own.test", "", false},
      {"type3", "a@own.test.other", "", false},
      {"type3", "a@ADOMAINTHATTAKESTOOLONGTOMATCH x", "", false},
  };
  for (const auto& user : cases) {
    // Copies the row, since the handler stays in place after this turn of the loop.
    transport.setHandler(
        [user](const auto& request) { return answerFor(request, user.type, user.flag); });
    // Some neighbouring rows share a token, as the first two do, so setting an equal token must
    // also discard the old answers; otherwise the opt-out in the second row would go unseen.
    ASSERT_TRUE(signIn(user.user));
    EXPECT_EQ(manager.isAllowed(), user.allowed) << user.type << ' ' << user.user;
  }
}

TEST_F(IdentityManagerTest, ReportsARefusalAndAsksAgainOnlyWhenTold) {
  manager.setAccessToken("ann");
  // Removes the "no profile" that the token caused, so each case below starts with an empty list.
  heard(1);
  const std::tuple<int, const char*, const char*> cases[] = {
      {401, "oka_unauthorized", "qolm_error"},
      {400, "oka_error", "qolm_bad_request"},
      {501, "oka_error", "qolm_error"}};
  // Both services give the same status, but 401 has an error of its own only for the profile, and
  // 400 only for the flag.
  for (const auto& [status, profileError, flagError] : cases) {
    transport.answerWith({.status = status, .body = "why"});
    EXPECT_EQ(fetchInfo(), std::errc::operation_in_progress);
    const std::error_code error = static_cast<http::Status>(status);
    EXPECT_THAT(heard(5), ElementsAre("no profile", meta("OKA", error, "why"), profileError,
                                      meta("QOLM", error, "why"), flagError));
  }
  // Three cases with two requests each make six; a seventh would be a retry that nobody asked for.
  EXPECT_EQ(transport.requestCount(), 6u);
}

TEST_F(IdentityManagerTest, RetriesWhatMayPassWithGrowingDelays) {
  set("error.retryInterval", "[1, 2]");
  const std::vector<Answer> failures = {{503}, Answer::failedSend(), {.body = "no JSON"}, {302}};
  transport.setHandler([&, failures](const auto& request) {
    // The count already includes the request being answered, so the first one has index 0. The
    // first four fail and the fifth succeeds.
    const std::size_t attempt = transport.requestCount() - 1;
    return attempt < failures.size() ? failures[attempt] : answerFor(request);
  });
  ASSERT_TRUE(signIn("ann", true));
  EXPECT_EQ(log.count("will retry request after 1 milliseconds"), 1u);
  // Four failures against two intervals give delays of 1, 2, 2 and 2 milliseconds: the last
  // interval repeats.
  EXPECT_EQ(log.count("will retry request after 2 milliseconds"), 3u);
  EXPECT_EQ(log.count("add retriable error="), 3u);
  // A failure that will be retried appears as a meta event but not as an error.
  EXPECT_THAT(heard(12), testing::Not(testing::Contains("oka_error")));
}

TEST_F(IdentityManagerTest, WaitsAsLongAsTheServerAsksUntilThereIsANewToken) {
  // Holds the engine between the profile's failure and its handling, so that a fetch gets queued
  // behind the handling.
  transport.setHandler([&](const auto& request) -> Answer {
    if (userOf(request) == "bob") return answerFor(request);
    if (asksForProfile(request)) return {.status = 429, .headers = {{"Retry-After", "600"}}};
    // Ann's flag request stops here, when her profile request has already had its 429.
    gate.pass();
    return answerFor(request);
  });
  manager.setAccessToken("ann");
  fetchInfo();
  ASSERT_TRUE(gate.reached());
  fetchInfo();
  gate.open();
  heard(5);
  // The header gives 600 seconds, which is 600 * 1000 milliseconds.
  EXPECT_TRUE(log.contains("will retry request after 600000 milliseconds"));
  EXPECT_EQ(fetchInfo(), std::errc::operation_in_progress);
  EXPECT_TRUE(log.contains("retry request has been scheduled"));

  // The new token has to lift the wait of ten minutes, or Bob's fetch would not finish in time.
  ASSERT_TRUE(signIn("bob"));
  // Ann's profile and flag and then Bob's make four, so neither of Ann's later fetches sent
  // anything.
  EXPECT_EQ(transport.requestCount(), 4u);
}

TEST_F(IdentityManagerTest, DropsAnswersAboutTheLastUser) {
  // The new token comes when the profile has been answered and the flag is still in flight.
  transport.setHandler([&](const auto& request) {
    // Bob's flag differs from Ann's, so the refusal at the end proves that her answer was not used
    // for him.
    if (userOf(request) == "bob") return answerFor(request, "type1", "Opt-out");
    if (!asksForProfile(request)) gate.pass();
    return answerFor(request);
  });
  manager.setAccessToken("ann");
  fetchInfo();
  ASSERT_TRUE(gate.reached());
  manager.setAccessToken("bob");
  // One call for each token. Ann's profile has been answered, but it is not announced while the
  // engine is held, and must not be afterwards.
  EXPECT_THAT(heard(2), ElementsAre("no profile", "no profile"));
  fetchInfo();
  gate.open();

  // The first "ready" follows Bob's profile and the second his flag; a late answer for Ann would
  // appear as an extra call or a wrong name.
  EXPECT_THAT(heard(5), ElementsAre("profile bob", "ready", testing::_, "ready",
                                    meta("QOLM", {}, R"({"tracking_flag":"Opt-out"})")));
  EXPECT_FALSE(fetchInfo());
  EXPECT_EQ(manager.getProfile()->userId, "bob");
  EXPECT_FALSE(manager.isAllowed());
}

TEST_F(IdentityManagerTest, NeverAnnouncesTheLastUsersProfileAfterANewToken) {
  holdsProfileCallback = true;
  manager.setAccessToken("ann");
  fetchInfo(true);
  ASSERT_TRUE(gate.reached());
  // Needs a thread of its own, since the call has to wait until the callback that is held at the
  // gate returns.
  std::thread signOut([&] { manager.setAccessToken(""); });
  // Gives a sign-out that does not wait its chance to overtake.
  EXPECT_FALSE(eventually([&] { return !manager.hasAccessToken(); }, std::chrono::seconds(1)));
  gate.open();
  signOut.join();

  auto announced = heard(5);
  // Keeps only the calls about profiles, whose order is what counts: the sign-out must come last,
  // or the owner would be left with Ann's profile.
  std::erase_if(announced, [](const auto& call) { return call.find("profile") == call.npos; });
  EXPECT_THAT(announced, ElementsAre("no profile", "profile ann", "no profile"));
}

TEST_F(IdentityManagerTest, SendsNoQueuedRequestOnceTheTokenIsGone) {
  transport.setHandler([&](const auto& request) {
    gate.pass();
    return answerFor(request);
  });
  set("log.level", "trace");
  manager.setAccessToken("ann");
  fetchInfo();
  ASSERT_TRUE(gate.reached());
  // The profile request is held at the gate and the flag request is queued behind it, so the token
  // disappears between the two.
  manager.setAccessToken("");
  log.clear();
  gate.open();
  // The log was cleared before the gate opened, so these are tasks that ran afterwards. Without
  // the wait, the count below could be read before the queued request had its turn.
  ASSERT_TRUE(eventually([&] { return log.count("perform task") >= 2; }));
  EXPECT_EQ(transport.requestCount(), 1u);
  EXPECT_EQ(manager.getProfile(), nullptr);
}

TEST_F(IdentityManagerTest, StopEndsTheRetriesForGood) {
  set("error.retryInterval", "[0]");
  transport.answerWith({503});
  manager.setAccessToken("ann");
  fetchInfo();
  // More than four requests show that the retries, which follow without a delay, are in full swing
  // when the manager stops.
  ASSERT_TRUE(eventually([&] { return transport.requestCount() > 4; }));
  manager.stop();

  set("log.level", "trace");
  // Read after the stop, so any request that a retry or the new token still caused would raise the
  // count.
  const std::size_t sent = transport.requestCount();
  manager.setAccessToken("bob");
  // The fetch still reports an operation in progress, though nothing will be sent for it any more.
  EXPECT_EQ(fetchInfo(), std::errc::operation_in_progress);
  EXPECT_EQ(log.count("engine stopped; skip schedule"), 2u);
  EXPECT_EQ(transport.requestCount(), sent);
}

}  // namespace
}  // namespace velmora
