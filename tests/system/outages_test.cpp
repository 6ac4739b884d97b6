/*
 * Submits events from four threads while the main thread switches the network on and off and the
 * service mixes failures into its answers. A shared quota, raised before each spell online, keeps
 * the threads in step with the switching. At the end the threads are joined, the service answers
 * normally, and nothing may stay owed.
 */
#include <atomic>
#include <chrono>
#include <set>
#include <stop_token>
#include <thread>
#include <vector>

#include "tests/system/scenario.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kThreads = 4;
constexpr std::size_t kLeastSwitches = 20;
constexpr std::size_t kEventsPerThreadAndSwitch = 5;

class OutagesTest : public Scenario {
 protected:
  /// Submits as much as `quota` allows, so that the threads last as long as the switching does.
  void keepSubmitting(const std::stop_token& stop, Host& host, Dice dice) {
    for (std::size_t count = 0; !stop.stop_requested(); dice.dawdle(2ms)) {
      // The quota is a running total for each thread. A thread that has used it up idles in the
      // loop's dawdle until the next raise.
      if (count == quota) continue;
      enter(host.submit(dice, !dice.oneIn(8)));
      ++count;
    }
  }

  /// The different answers since the last call.
  std::set<int> takeStatuses() {
    const std::vector<ReceivedRequest> requests = service.requests(kIngestPath);
    std::set<int> statuses;
    for (; requestsSeen < requests.size(); ++requestsSeen) {
      statuses.insert(requests[requestsSeen].status);
    }
    return statuses;
  }

  std::atomic<std::size_t> quota = 0;
  std::size_t requestsSeen = 0;
};

TEST_F(OutagesTest, EverythingArrivesOnceTheServiceIsWell) {
  const std::vector<Reply> failures = {400, 501, 503, Reply::dropped()};

  play([&](Dice& dice) {
    std::vector<Reply> answers = failures;
    answers.resize(2 * failures.size(), 200);
    service.answerAtRandom(dice.seed(), answers);
    // Skips the requests of earlier rounds, whose statuses must not count for this one.
    takeStatuses();

    Host host(configGuid);
    quota = 0;
    // Declared after the host, so that a failed assertion below stops and joins the threads while
    // the host still exists.
    std::vector<std::jthread> threads;
    while (threads.size() < kThreads) {
      threads.emplace_back([&, seed = dice.seed()](const std::stop_token& stop) {
        keepSubmitting(stop, host, Dice(seed));
      });
    }

    std::set<int> statuses;
    // Goes on until five different statuses have been seen, one more than there are failures, but
    // for at least 20 switches, as none are collected earlier.
    for (std::size_t switches = 1; statuses.size() <= failures.size(); ++switches) {
      const std::size_t receipts = ledger.numReceipts();
      quota += kEventsPerThreadAndSwitch;
      dice.dawdle(3ms);
      host.goOnline();
      // Some spells online end before the first request, and some in the thick of them.
      if (!dice.oneIn(4)) {
        ASSERT_TRUE(receives(receipts + 1 + dice.below(kThreads * kEventsPerThreadAndSwitch)));
      }
      dice.dawdle(3ms);
      host.goOffline();
      if (switches >= kLeastSwitches) statuses.merge(takeStatuses());
    }
    // Stops and joins the threads, so that nothing more becomes owed during the final wait.
    threads.clear();

    service.answerNormally();
    host.goOnline();
    EXPECT_TRUE(everythingArrives());
  });
}

}  // namespace
}  // namespace velmora::test
