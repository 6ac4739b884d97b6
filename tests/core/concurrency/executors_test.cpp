#include "core/concurrency/executors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "core/utils/timestamp.h"
#include "tests/support/waiting.h"

namespace vexal::v1 {
namespace {

using namespace std::chrono_literals;
using velmora::test::eventually;

TEST(ExecutorsTest, BothPoolsGrowWhileTasksBlock) {
  constexpr int kTasksPerPool = 24;
  const auto gate = std::make_shared<velmora::test::Gate>();
  for (int i = 0; i < kTasksPerPool; ++i) {
    pool_executor()([gate] { gate->pass(); });
    pool_timer()(1ms, [gate] { gate->pass(); });
  }
  EXPECT_TRUE(gate->reached(2 * kTasksPerPool));
  gate->open();
}

TEST(ExecutorsTest, ATimerWaitsOutItsDelayHoweverLong) {
  const auto firedEarly = std::make_shared<std::atomic<int>>(0);
  for (int bits = 32; bits <= 64; ++bits) {
    const auto delay =
        velmora::toMilliseconds(std::numeric_limits<std::uint64_t>::max() >> (64 - bits));
    pool_timer()(delay, [firedEarly] { ++*firedEarly; });
  }

  std::atomic<bool> fired = false;
  const auto start = std::chrono::system_clock::now();
  pool_timer()(100ms, [&] { fired = true; });
  ASSERT_TRUE(eventually([&] { return fired.load(); }));
  EXPECT_GE(std::chrono::system_clock::now() - start, 95ms);
  EXPECT_EQ(*firedEarly, 0);
}

}  // namespace
}  // namespace vexal::v1
