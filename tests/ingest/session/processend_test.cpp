#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "core/logging/logger.h"
#include "core/utils/lifetime.h"
#include "tests/support/childprocess.h"
#include "tests/support/enginehost.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using test::ChildProcess;
using test::EngineHost;
using test::eventually;

VELMORA_CHILD_ROLE(storesTenEvents) {
  EngineHost host(arguments.at(0));
  host.start();
  const int first = std::stoi(arguments.at(1));
  host.submitAll(first, first + 4);
  host.submitAll(first + 5, first + 9, {.auth = true});
  test::tellParent("stored");
  test::awaitKill();
}

// Exits with its instance running, and calls the engine from a destructor that runs later still.
VELMORA_CHILD_ROLE(exitsWithoutAWord) {
  static const EngineHost* late = nullptr;
  static const AtExit lateCalls([] {
    const EngineHost& host = *late;
    IngestInstance* handle = nullptr;
    for (const int result :
         {host.submit(99), velmora_ingest_start(host.configGuid().c_str(), "{}", nullptr, &handle),
          velmora_online(), velmora_ingest_stop_v2(host.handle()), velmora_exit()}) {
      test::tellParent(std::to_string(result));
    }
    test::tellParent(getLogger() ? "a logger" : "no logger");
  });

  EngineHost host(arguments.at(0));
  late = &host;
  host.start();
  host.submitAll(1, 5);
  std::exit(7);
}

// Exits while a thread of its own goes on submitting, and tells of each event that was accepted.
VELMORA_CHILD_ROLE(exitsUnderASubmittingThread) {
  static Immortal<std::thread> submitter;
  static const AtExit joinSubmitter([] { submitter->join(); });

  EngineHost host(arguments.at(0));
  host.start();
  std::atomic<int> next = 0;
  *submitter = std::thread([&] {
    for (; host.submit(next) == 0; ++next) test::tellParent(std::to_string(next));
  });
  std::exit(eventually([&] { return next > 20; }) ? 0 : 1);
}

class ProcessEndTest : public testing::Test {
 protected:
  void takeOver() {
    host.start();
    ASSERT_EQ(velmora_setAccessToken("ada"), 0);
    ASSERT_EQ(velmora_online(), 0);
  }

  test::IngestService service{test::answerIdentityRequest};
  EngineHost host;
};

TEST_F(ProcessEndTest, SendsWhatKilledProcessesLeftInTheirFolders) {
  auto first = ChildProcess::playing("storesTenEvents", {host.configGuid(), "0"});
  auto second = ChildProcess::playing("storesTenEvents", {host.configGuid(), "10"});
  auto third = ChildProcess::playing("storesTenEvents", {host.configGuid(), "20"});
  for (ChildProcess* child : {&first, &second, &third}) ASSERT_EQ(child->readLine(), "stored");
  for (ChildProcess* child : {&first, &second, &third}) {
    child->kill();
    child->wait();
  }

  takeOver();
  EXPECT_TRUE(eventually([&] { return test::numbersIn(service.accepted()).size() == 30; }));
}

TEST_F(ProcessEndTest, ShutsDownByItselfAndRefusesCallsThatComeLater) {
  auto child = ChildProcess::playing("exitsWithoutAWord", {host.configGuid()});
  for (const char* line : {"18", "18", "18", "18", "0", "no logger"}) {
    EXPECT_EQ(child.readLine(), line);
  }
  EXPECT_EQ(child.wait(), 7);

  takeOver();
  EXPECT_TRUE(test::delivered(service, {1, 2, 3, 4, 5}));
  EXPECT_TRUE(eventually([&] { return !test::metaEventsIn(service.accepted(), "exit").empty(); }));
}

TEST_F(ProcessEndTest, KeepsEveryEventThatItAcceptedWhileTheProcessWasExiting) {
  auto child = ChildProcess::playing("exitsUnderASubmittingThread", {host.configGuid()});
  std::set<int> accepted;
  while (const auto line = child.readLine()) accepted.insert(std::stoi(*line));
  EXPECT_EQ(child.wait(), 0);

  takeOver();
  EXPECT_TRUE(test::delivered(service, accepted));
}

}  // namespace
}  // namespace velmora
