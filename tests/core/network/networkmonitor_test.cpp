/*
 * Tests NetworkMonitor against a fake network, then the default monitor, the state names and the
 * online flag. The fixture's probe counts its calls and returns whatever the test last stored in
 * network, and a callback collects the reported changes. A start probes before it returns, while a
 * timer repeats the probe as long as the network is down. Tests therefore set network first and
 * then call start() or poll(), or wait for the timer.
 */
#include "core/network/networkmonitor.h"

#include <gmock/gmock.h>

#include <sstream>
#include <thread>

#include "core/network/onlineflag.h"
#include "core/network/probe.h"
#include "tests/support/logcapture.h"
#include "tests/support/waiting.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using testing::ElementsAre;
using enum NetworkState;

class NetworkMonitorTest : public testing::Test {
 protected:
  NetworkMonitorTest() {
    // An hour keeps the timer from firing during a test, so probes come just from the calls the
    // test makes. Tests of the timer shorten it.
    monitor.setPollInterval(1h);
    monitor.setStateChangeCallback([this](NetworkState state) {
      // The callback may run on a poller's thread while the test reads the list.
      const std::lock_guard lock(mutex_);
      changes_.push_back(state);
    });
  }

  std::vector<NetworkState> changes() {
    const std::lock_guard lock(mutex_);
    return changes_;
  }

 private:
  std::mutex mutex_;
  std::vector<NetworkState> changes_;

 protected:
  test::LogCapture log;
  std::atomic<NetworkState> network = Online;
  std::atomic<int> probes = 0;
  // Declared last and so destroyed first: the callback and the probe use the members above, which
  // must outlive the monitor.
  NetworkMonitor monitor{[this] {
    ++probes;
    return network.load();
  }};
};

TEST_F(NetworkMonitorTest, ReportsANetworkThatIsUpOnceHoweverOftenItIsStarted) {
  // Before the first start a poll has no effect, although the probe would answer Online.
  monitor.poll();
  EXPECT_EQ(monitor.getNetworkState(), Offline) << "before the first start";

  monitor.start();
  EXPECT_EQ(monitor.getNetworkState(), Online);
  monitor.stop();
  monitor.start();

  EXPECT_THAT(changes(), ElementsAre(Online));
  EXPECT_EQ(log.count("info: netmon: network is online"), 1u);
  EXPECT_EQ(log.count("info: netmon: Starting network monitor"), 2u);
  EXPECT_EQ(log.count("info: netpoll: End Stopping network poller"), 1u);
}

TEST_F(NetworkMonitorTest, PollsUntilTheNetworkIsUpEvenWhenStopped) {
  network = Offline;
  monitor.setPollInterval(1ms);
  monitor.start();
  monitor.stop();
  // One start cannot make six probes, so the timer must have gone on after stop(). Offline is the
  // initial state and is not reported as a change.
  ASSERT_TRUE(eventually([&] { return probes > 5; }));
  EXPECT_THAT(changes(), ElementsAre());

  network = Online;
  ASSERT_TRUE(eventually([&] { return !changes().empty(); }));
  EXPECT_THAT(changes(), ElementsAre(Online));

  // Only a poller without a timer probes for a poll.
  const int before = probes;
  monitor.poll();
  EXPECT_EQ(probes, before + 1);
  EXPECT_FALSE(log.contains("already running"));
}

TEST_F(NetworkMonitorTest, APollFindsAnOutageAndThenLeavesItToTheTimer) {
  monitor.start();
  network = Offline;
  // The start found the network up, so no timer runs and this poll probes itself. Finding the
  // outage starts the timer, which next fires in an hour.
  monitor.poll();
  EXPECT_THAT(changes(), ElementsAre(Online, Offline));

  network = Online;
  // With the timer running, a poll does not probe, so the state stays Offline although the network
  // is back. The start below probes at once.
  monitor.poll();
  EXPECT_EQ(monitor.getNetworkState(), Offline);
  EXPECT_TRUE(log.contains("trace: netpoll: Network poller timer is already running"));

  monitor.start();
  EXPECT_THAT(changes(), ElementsAre(Online, Offline, Online));
}

TEST_F(NetworkMonitorTest, ReportsChangesInOrderWhileEveryCallRacesTheOthers) {
  const std::function<void()> calls[] = {
      [&] { monitor.start(); }, [&] { monitor.start(); },
      [&] { monitor.stop(); },  [&] { monitor.poll(); },
      [&] { monitor.poll(); },  [&] { monitor.setPollInterval(1ms * (probes % 2)); },
  };
  {
    std::vector<std::jthread> threads;
    for (const auto& call : calls) {
      // The capture by reference is sound because call refers to an element of the array, which
      // outlives the threads, and not to a loop copy.
      threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
          // The last i is 199, which is odd, so every thread's final write is Online. Whichever
          // thread ends last, the start after the join must find the network up.
          network = i % 2 ? Online : Offline;
          call();
        }
      });
    }
  }
  monitor.start();

  const auto reported = changes();
  ASSERT_FALSE(reported.empty());
  // No two neighbours are equal, so a change is never reported twice or out of turn.
  EXPECT_EQ(std::ranges::adjacent_find(reported), reported.end());
  EXPECT_EQ(reported.back(), Online);
}

TEST(NetworkTest, TheDefaultMonitorFollowsTheSystem) {
  const auto monitor = NetworkMonitor::create();
  EXPECT_EQ(monitor->getPollInterval(), 30s);
  monitor->start();
  EXPECT_EQ(monitor->getNetworkState(), probeNetwork());
}

TEST(NetworkTest, NamesEachStateAndNoOther) {
  std::ostringstream out;
  out << Offline << ' ' << Online << ' ' << static_cast<NetworkState>(2) << ' '
      << static_cast<NetworkState>(-1);
  EXPECT_EQ(out.str(), "offline online (unknown) (unknown)");
}

TEST(NetworkTest, TheOnlineFlagBeginsClearAndGivesItsPreviousValue) {
  EXPECT_FALSE(setNetworkOnline(true));
  EXPECT_TRUE(isNetworkOnline());
  // Also leaves the flag clear again for whatever runs later in the process.
  EXPECT_TRUE(setNetworkOnline(false));
  EXPECT_FALSE(isNetworkOnline());
}

}  // namespace
}  // namespace velmora
