#include <set>

#include "ingest/main/gzip.h"
#include "tests/host/http/clienttest.h"
#include "tests/support/childprocess.h"
#include "tests/support/waiting.h"

// Other tests take the stand-in's word for what has arrived, so it is held to its own promises.

namespace velmora::host {
namespace {

using nlohmann::json;
using test::Reply;
using testing::ElementsAre;
using testing::IsEmpty;

using StandInTest = HttpClientTest;

TEST_F(StandInTest, AcceptsOnlyAWellFormedBatchWithAKey) {
  const std::string batch = R"({"events":[{"a":"é"},{"b":2}]})";
  // Kept in a variable and passed by copy, so that the same compressed batch can be sent again
  // once the key is added.
  http::Request request{
      kIngestUrl, http::Verb::Post, {{"content-encoding", "gzip"}}, gzipCompress(batch)};
  EXPECT_EQ(perform(request).status, 403);
  EXPECT_EQ(post(R"({"events":[{})").status, 400);
  request.headers["x-api-key"] = "key";
  EXPECT_EQ(perform(request).status, 200);

  // The service records the body unpacked, so tests can compare it with the text that was
  // compressed.
  EXPECT_EQ(service.requests().back().body, batch);
  // Only the two events of the last request are listed; the refused ones left nothing.
  EXPECT_THAT(service.events(), ElementsAre(json{{"a", "é"}}, json{{"b", 2}}));
}

TEST_F(StandInTest, ListsTheEventsOfExactlyThoseRandomAnswersThatAccept) {
  service.answerAtRandom(7, {200, 400, 503, Reply::dropped()});
  std::vector<json> delivered;
  // Each event is just its number, so the batch for 3 is {"events":[3]}. Comparing after every
  // post catches an event that is listed too early, too late or out of order.
  for (int id = 0; id < 40; ++id) {
    if (post(json{{"events", {id}}}.dump()).status == 200) delivered.emplace_back(id);
    ASSERT_EQ(service.events(), delivered);
  }
  std::set<int> statuses;
  for (const auto& request : service.requests()) statuses.insert(request.status);
  // A dropped request is recorded with status 0. The seed has to bring up all four answers within
  // the 40 posts.
  EXPECT_THAT(statuses, ElementsAre(0, 200, 400, 503));

  service.answerNormally();
  for (int request = 0; request < 5; ++request) EXPECT_EQ(post().status, 200);
}

TEST_F(StandInTest, KnowsUsersByTheirToken) {
  service.addUser("known", json::object(), "Opt-out");
  const auto askFlag = [](const char* token) {
    return perform({.url = "https://permission.velmora.example/fetch_user_tracking_flag",
                    .headers = {{"Access-Token", token}}});
  };
  EXPECT_EQ(askFlag("known").body, R"({"tracking_flag": "Opt-out"})");
  EXPECT_EQ(askFlag("unknown").status, 401);
}

VELMORA_CHILD_ROLE(poster) { return post().status; }

TEST_F(StandInTest, AcceptsNothingFromAChildThatIsKilledBeforeItsAnswer) {
  service.answerNext({Reply(200).stalled()});
  auto child = test::ChildProcess::playing("poster");
  // The child must have sent its request before it is killed, or the test would prove nothing.
  ASSERT_TRUE(test::eventually([&] { return !service.requests().empty(); }));
  child.kill();

  // These batches are empty, so any event listed at the end could only be the child's. One is sent
  // while the child's answer is still held back, the other after its release.
  EXPECT_EQ(post(R"({"events":[]})").status, 200);
  service.release();
  EXPECT_EQ(post(R"({"events":[]})").status, 200);
  EXPECT_THAT(service.events(), IsEmpty());
}

}  // namespace
}  // namespace velmora::host
