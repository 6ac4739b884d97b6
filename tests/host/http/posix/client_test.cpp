#include <openssl/crypto.h>

#include <atomic>
#include <cstdlib>

#include "core/concurrency/executors.h"
#include "core/utils/lifetime.h"
#include "tests/host/http/allocationlimit.h"
#include "tests/host/http/clienttest.h"
#include "tests/support/childprocess.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora::host {
namespace {

using testing::SizeIs;

TEST_F(HttpClientTest, KeepsCredentialsFromAnotherOrigin) {
  for (const char* location :
       {"https://other.example/ingest", "https://ingest.velmora.example:444/ingest",
        "https://ingest.velmora.example@other.example/ingest"}) {
    SCOPED_TRACE(location);
    service.answerNext({redirect(307, location)});
    EXPECT_EQ(post().status, 403);
    const auto headers = service.requests().back().headers;
    EXPECT_FALSE(headers.contains("x-api-key"));
    EXPECT_EQ(headers.at("content-type"), "application/json");
  }
}

TEST_F(HttpClientTest, TellsOnceOfABodyThatDoesNotFitIntoMemory) {
  service.answerNext({test::Reply(200).withBody(std::string(3 << 20, 'x'))});
  const test::LogCapture log;
  const test::AllocationLimit limit(1 << 20);
  post();
  EXPECT_EQ(log.count("Memory allocation fails!"), 1u);
}

/// Exits while a task sends two requests, as soon as the file that its argument names is there.
VELMORA_CHILD_ROLE(exitsWhileSending) {
  static std::atomic<bool> ended = false;
  // A host that was first to use OpenSSL has it cleaned up at exit.
  OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
  vexal::v1::pool_executor()([] {
    for (int request = 0; request < 2; ++request) {
      test::tellParent(testing::Value(post(), IsFailedSend()) ? "failed" : "answered");
    }
    ended = true;
  });
  if (!test::eventually([&] { return std::filesystem::exists(arguments[0]); })) return 1;

  // As a session does that was made after the first request.
  static const AtExit awaitTask([] {
    if (!test::eventually([] { return ended.load(); }, std::chrono::seconds(30))) std::_Exit(2);
  });
  return 0;
}

TEST_F(HttpClientTest, GivesUpItsRequestsOnceTheProcessExits) {
  const test::TempDir folder;
  service.answerNext({test::Reply(200).stalled()});
  auto child = test::ChildProcess::playing("exitsWhileSending", {folder.path() / "exit"});
  ASSERT_TRUE(test::eventually([&] { return !service.requests().empty(); }));
  test::writeFile(folder.path() / "exit", "");

  EXPECT_EQ(child.readLine(), "failed");
  EXPECT_EQ(child.readLine(), "failed");
  EXPECT_EQ(child.wait(), 0);
  EXPECT_THAT(service.requests(), SizeIs(1));
}

}  // namespace
}  // namespace velmora::host
