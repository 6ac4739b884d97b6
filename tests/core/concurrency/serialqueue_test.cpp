#include "core/concurrency/serialqueue.h"

#include <gmock/gmock.h>

#include <array>
#include <deque>
#include <vector>

namespace vexal::v1 {
namespace {

using testing::ElementsAre;

TEST(TaskTest, OwnsSmallAndLargeCallablesAcrossMoves) {
  const auto captured = std::make_shared<int>(40);
  task<int(int)> small = [captured](int add) { return *captured + add; };
  task<int(int)> large = [captured, padding = std::array<int, 32>{1}](int add) {
    return *captured + padding[0] + add;
  };
  std::swap(small, large);
  EXPECT_EQ(small(2), 43);
  EXPECT_EQ(large(2), 42);

  small = {};
  large = {};
  EXPECT_EQ(captured.use_count(), 1);
  EXPECT_THROW(small(0), std::bad_function_call);
}

/// A queue whose turns the test runs by hand.
class SerialQueueTest : public testing::Test {
 protected:
  void add(int id) {
    queue->enqueue([this, id] { ran.push_back(id); });
  }

  void runTurn() {
    ASSERT_EQ(turns.size(), 1u);
    task<void()> turn = std::move(turns.front());
    turns.pop_front();
    turn();
  }

  bool executorFails = false;
  std::deque<task<void()>> turns;
  std::vector<int> ran;
  std::shared_ptr<detail::serial_instance_t> queue =
      std::make_shared<detail::serial_instance_t>([this](task<void()>&& turn) {
        if (executorFails) throw std::bad_alloc();
        turns.push_back(std::move(turn));
      });
};

TEST_F(SerialQueueTest, RunsOneTaskPerTurnInOrderAndOutlivesItsOwner) {
  queue->enqueue([this] { add(3); });
  add(1);
  add(2);
  runTurn();

  const std::weak_ptr abandoned = std::exchange(queue, nullptr);
  runTurn();
  EXPECT_THAT(ran, ElementsAre(1));
  runTurn();
  runTurn();
  EXPECT_THAT(ran, ElementsAre(1, 2, 3));
  EXPECT_TRUE(abandoned.expired());
}

TEST_F(SerialQueueTest, SurvivesAnExecutorThatFails) {
  executorFails = true;
  EXPECT_THROW(add(1), std::bad_alloc);
  executorFails = false;
  add(2);
  executorFails = true;
  runTurn();
  EXPECT_THAT(ran, ElementsAre(1, 2));
}

}  // namespace
}  // namespace vexal::v1
