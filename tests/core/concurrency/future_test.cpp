#include "core/concurrency/future.h"

#include <gmock/gmock.h>

namespace vexal::v1 {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(FutureTest, HoldsTheResultOfTheFirstRun) {
  int runs = 0;
  auto [packaged, result] = package<int()>([&] { return ++runs; });
  EXPECT_EQ(result.get_try(), std::nullopt);
  packaged();
  packaged();
  EXPECT_EQ(result.get_try(), 1);
  EXPECT_EQ(make_ready_future(7).get_try(), 7);
}

TEST(FutureTest, DroppingItCancelsTheTask) {
  int runs = 0;
  auto packaged = package<int()>([&] { return ++runs; }).first;
  packaged();
  EXPECT_EQ(runs, 0);
}

TEST(FutureTest, RethrowsWhatTheTaskThrewEveryTime) {
  auto pair = package<int()>([]() -> int { throw std::runtime_error("failed"); });
  pair.first();
  EXPECT_THROW(pair.second.get_try(), std::runtime_error);
  EXPECT_THROW(pair.second.get_try(), std::runtime_error);
}

TEST(FutureTest, ATaskThatNeverRanBreaksItsPromise) {
  const auto result = package<int()>([] { return 1; }).second;
  EXPECT_THAT([&] { result.get_try(); }, ThrowsMessage<future_error>(StrEq("broken promise")));
}

}  // namespace
}  // namespace vexal::v1
