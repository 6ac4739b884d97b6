#include "core/utils/taskengine.h"

#include <gmock/gmock.h>

#include <numeric>
#include <thread>

#include "core/logging/log.h"
#include "core/types/errors.h"
#include "core/utils/lifetime.h"
#include "tests/support/childprocess.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::eventually;

std::error_code succeed() { return {}; }

std::error_code resultOf(const PendingResult& future) {
  return waitForResult(future, ErrorCode::timeout, "result", 1ms, 60s);
}

class TaskEngineTest : public testing::Test {
 protected:
  void drain() { ASSERT_FALSE(resultOf(engine.schedule(succeed))); }

  test::LogCapture log;
  test::Gate gate;
  TaskEngine engine{TaskEngine::Form::Serial};
};

TEST_F(TaskEngineTest, RunsImmediateTasksOneAtATimeInOrder) {
  constexpr int kTasks = 300;
  std::vector<int> ran[4];
  int unguardedTotal = 0;
  {
    std::vector<std::jthread> threads;
    for (auto& mine : ran) {
      threads.emplace_back([&] {
        for (int i = 0; i < kTasks; ++i) {
          engine.schedule([&, i] {
            mine.push_back(i);
            ++unguardedTotal;
            if (i % 100 == 0) throw std::runtime_error("one bad task");
          });
        }
      });
    }
  }
  drain();

  std::vector<int> expected(kTasks);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_THAT(ran, testing::Each(expected));
  EXPECT_EQ(unguardedTotal, 4 * kTasks);
  EXPECT_EQ(log.count("error: utils: exception one bad task"), 12u);
}

TEST_F(TaskEngineTest, RunsADelayedTaskBesideTheQueue) {
  engine.schedule([this] { gate.pass(); });
  engine.schedule(1ms, [this] { gate.pass(); });
  EXPECT_TRUE(gate.reached(2));
  gate.open();
}

TEST_F(TaskEngineTest, StopWaitsForTheRunningTaskAndDropsTheRestForGood) {
  bool finished = false;
  std::atomic<int> staleRuns = 0;
  engine.schedule([&] {
    gate.pass();
    finished = true;
  });
  ASSERT_TRUE(gate.reached());
  engine.schedule([&] { ++staleRuns; });
  const PendingResult skipped = engine.schedule(succeed);

  std::jthread opener([&] {
    EXPECT_TRUE(eventually([&] { return log.contains("waiting for active tasks"); }));
    gate.open();
  });
  engine.stop();
  EXPECT_TRUE(finished);
  engine.schedule([&] { ++staleRuns; });
  engine.start();
  drain();

  EXPECT_EQ(staleRuns, 0);
  EXPECT_EQ(resultOf(skipped), ErrorCode::precondition_failed);
  const std::string self = "this=" + formatPointer(&engine);
  EXPECT_TRUE(log.contains("stopped " + self + " index=0ignored 2 pending tasks"));
  EXPECT_TRUE(log.contains("engine stopped; skip schedule " + self));
  EXPECT_TRUE(log.contains("started " + self + " index=1"));
}

TEST_F(TaskEngineTest, AnArmedTimerDoesNothingAfterARestartOrDestruction) {
  const auto stopped = std::make_shared<std::atomic<bool>>(false);
  const auto expectNoRunOnceStopped = [stopped] { EXPECT_FALSE(*stopped); };
  engine.schedule(50ms, expectNoRunOnceStopped);
  TaskEngine(TaskEngine::Form::Plain).schedule(50ms, expectNoRunOnceStopped);
  engine.stop();
  engine.start();
  *stopped = true;

  // The timers let go of their closures once they have fired.
  EXPECT_TRUE(eventually([&] { return stopped.use_count() == 2; }));
}

TEST_F(TaskEngineTest, AResultIsNeverASuccessUnlessTheTaskSaidSo) {
  const auto run = [this](std::error_code (*body)()) { return resultOf(engine.schedule(body)); };
  EXPECT_EQ(run([]() -> std::error_code { return ErrorCode::opt_out; }), ErrorCode::opt_out);
  EXPECT_EQ(run([]() -> std::error_code { throw std::system_error(HttpErrorCode::offline); }),
            HttpErrorCode::offline);
  EXPECT_EQ(run([]() -> std::error_code { throw 7; }), ErrorCode::unknown);

  engine.stop();
  EXPECT_EQ(engine.schedule(succeed).get_try(), ErrorCode::precondition_failed);
}

VELMORA_CHILD_ROLE(usesAnEngineAfterThePoolsClosed) {
  static const AtExit lateUser([] {
    TaskEngine engine(TaskEngine::Form::Serial);
    test::tellParent(engine.schedule(succeed).get_try().value().message());
    if (waitFor([] { return false; }, "never", 1ms)) test::tellParent("did not wait");
  });
  static Immortal<TaskEngine> engine(TaskEngine::Form::Serial);
  engine->schedule(1h, [] {});
  return 0;
}

TEST(ProcessExitTest, NeitherATimerNorALateUserHoldsTheProcess) {
  auto child = test::ChildProcess::playing("usesAnEngineAfterThePoolsClosed");
  EXPECT_EQ(child.readLine(), "precondition_failed");
  EXPECT_EQ(child.readLine(), "did not wait");
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace velmora
