#include <openssl/crypto.h>

#include <cstdlib>

#include "tests/ingest/main/pipelinefixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/errors.h"

namespace velmora {
namespace {

/// Runs in a process of its own, since OpenSSL cannot be brought up again.
class HostThatCleansUp : public test::PipelineTest {
 public:
  void TestBody() override {
    onError = [](std::error_code, BatchEvents& events) { events = {}; };
    open(SaveOnly);
    submit({1, 2, 3});
    OPENSSL_cleanup();

    test::tellParent("submit " + test::errorOf([this] { submit({4}); }).message());
    pipeline->changeState(On);
    test::tellParent("flush " + flush().message());
    test::tellParent("stored " + std::to_string(pipeline->numEvents()));
    test::tellParent("posts " + std::to_string(posts().size()));
    TearDown();
  }
};

VELMORA_CHILD_ROLE(losesTheCipher) {
  HostThatCleansUp().TestBody();
  // The cipher's contexts cannot be freed any more, and would count as leaks.
  std::_Exit(0);
}

TEST(CipherFailureTest, RefusesNewEventsAndKeepsTheStoredOnes) {
  auto child = test::ChildProcess::playing("losesTheCipher");
  for (const char* line : {"submit unknown", "flush unknown", "stored 3", "posts 0"}) {
    EXPECT_EQ(child.readLine(), line);
  }
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace velmora
