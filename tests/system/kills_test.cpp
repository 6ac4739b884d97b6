#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/logging/logger.h"
#include "ingest/session/configkey.h"
#include "tests/support/childprocess.h"
#include "tests/support/waiting.h"
#include "tests/system/scenario.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// What a host tells us, beside the id of each accepted event.
constexpr std::string_view kStarted = "started";
constexpr std::string_view kHalted = "halted";

constexpr std::size_t kBurstSize = 2 * kBatchSize;

/// A moment to be killed at. Most are far too brief to hit by chance, so the host watches its
/// engine's log for them.
struct Aim {
  /// What a log line holds when the moment begins. Without these, the kill comes unannounced.
  std::vector<std::string_view> signs;
  /// The moment ends before its thread has written this many further lines.
  std::size_t lines = 1;
  /// The kill is at one of this many first occasions.
  std::size_t occasions = 1;
};

using Aims = std::map<std::string, Aim>;

const Aims kOwnWork = {
    {"anywhere", {}},
    {"starting a part", {{"Resizing file from"}, 2, 12}},
    {"dropping a part", {{"remove file loses"}, 2, 3}},
    {"posting a batch", {{"Http request: name=main"}, 4, 6}},
    {"popping a batch", {{"Http response: name=main", "status=200"}, 2, 4}},
    {"handing back", {{"Resubmitting"}, 4 * kBatchSize, 2}},
};

const Aims kRecovery = {
    {"opening an orphan", {{"Loading eventstore", "name=orphan"}, 6, 2}},
    {"sending for an orphan", {{"Http response: name=orphan"}, 3, 2}},
    {"taking over from an orphan", {{"name=orphan.a", " err="}, 4 * kBatchSize}},
    {"deleting an orphan", {{"Delete eventstore", "name=orphan"}, 3, 2}},
};

/// Halts the process at its aim, for the parent to kill it there.
class Tripwire : public Logger {
 public:
  Tripwire(const Aim& aim, Dice& dice)
      : Logger(LogLevel::Trace),
        aim_(aim),
        occasionsLeft_(dice.below(aim.occasions)),
        linesLeft_(dice.below(aim.lines)) {}

  void log(LogLevel, const char*, const SourceSite&, std::string_view line) override {
    if (line.starts_with("Http response")) ++responses_;

    const std::lock_guard lock(mutex_);
    if (!thread_ && showsAim(line) && occasionsLeft_-- == 0) thread_ = std::this_thread::get_id();
    if (thread_ == std::this_thread::get_id() && linesLeft_-- == 0) {
      tellParent(kHalted);
      awaitKill();
    }
  }

  std::size_t responses() const { return responses_; }

 private:
  bool showsAim(std::string_view line) const {
    const auto shows = [&](std::string_view sign) { return line.find(sign) != line.npos; };
    return !aim_.signs.empty() && std::ranges::all_of(aim_.signs, shows);
  }

  const Aim& aim_;
  std::atomic<std::size_t> responses_ = 0;
  std::mutex mutex_;  // Guards everything below.
  std::size_t occasionsLeft_;
  std::size_t linesLeft_;
  std::optional<std::thread::id> thread_;
};

const Aim& aimNamed(const std::string& name) {
  return (kOwnWork.contains(name) ? kOwnWork : kRecovery).at(name);
}

VELMORA_CHILD_ROLE(doomedHost) {
  Dice dice(static_cast<std::uint32_t>(std::stoul(arguments[2])));
  auto logger = std::make_unique<Tripwire>(aimNamed(arguments[1]), dice);
  const Tripwire& tripwire = *logger;
  setLogger(std::move(logger));
  velmora_setConfig(nullptr, static_cast<int>(ConfigKey::LogLevel), "trace");

  Host host(arguments[0]);
  tellParent(kStarted);
  host.goOnline();
  // In step with the service, so that a slow machine gets no longer backlog than a fast one.
  for (std::size_t responses = 0;; responses = tripwire.responses()) {
    for (std::size_t count = 0; count < kBurstSize; ++count) {
      const Submission submission = host.submit(dice);
      if (submission.result != 0) return submission.result;
      tellParent(submission.id);
    }
    // An orderly end would wait for whatever is stuck, and so would the parent.
    if (!eventually([&] { return tripwire.responses() > responses; })) std::_Exit(EXIT_FAILURE);
  }
}

/// A running `doomedHost`.
class Victim {
 public:
  Victim(const std::string& configGuid, std::string aim, std::uint32_t seed)
      : aim_(std::move(aim)),
        dice_(seed),
        process_(ChildProcess::playing("doomedHost",
                                       {configGuid, aim_, std::to_string(dice_.seed())})) {}

  const std::string& aim() const { return aim_; }

  /// Waits until it holds an instance folder.
  void awaitStart() { line_ = process_.readLine(); }

  /// Kills it at its aim, or without if that fails to come. Gives whether it came.
  bool kill(Ledger& ledger) {
    const bool isUnannounced = aimNamed(aim_).signs.empty();
    std::size_t linesLeft = isUnannounced ? 1 + dice_.below(6 * kBurstSize) : 30 * kBurstSize;
    for (; line_ && line_ != kHalted && linesLeft > 0; --linesLeft) next(ledger);
    EXPECT_TRUE(line_) << "a host ended by itself, with " << process_.wait();

    // At once, it is most likely amid the writes of its next event.
    if (dice_.oneIn(2)) dice_.dawdle(2ms);
    process_.kill();

    bool isHit = isUnannounced;
    for (; line_; next(ledger)) isHit |= line_ == kHalted;
    return isHit;
  }

 private:
  void next(Ledger& ledger) {
    if (line_ != kStarted && line_ != kHalted) ledger.accepted(*line_);
    line_ = process_.readLine();
  }

  const std::string aim_;
  Dice dice_;
  ChildProcess process_;
  std::optional<std::string> line_;
};

class KillsTest : public Scenario {
 protected:
  using Names = std::vector<std::string>;

  void TearDown() override {
    std::cout << "kills=" << kills << " of which " << testing::PrintToString(hits) << '\n';
  }

  static Names namesOf(const Aims& aims) {
    Names names;
    for (const auto& [name, aim] : aims) names.push_back(name);
    return names;
  }

  /// Runs a host for each aim, side by side, and kills them. Strikes what was hit off `wanted`.
  void killHosts(const Names& aims, Names& wanted, Dice& dice) {
    std::list<Victim> victims;
    for (const std::string& aim : aims) victims.emplace_back(configGuid, aim, dice.seed());
    // None dies before all have started, so each leaves a folder of its own.
    for (Victim& victim : victims) victim.awaitStart();

    std::vector<std::future<bool>> outcomes;
    for (Victim& victim : victims) {
      outcomes.push_back(std::async(std::launch::async, [&] { return victim.kill(ledger); }));
    }
    for (std::size_t at = 0; at < aims.size(); ++at) {
      ++kills;
      if (!outcomes[at].get()) continue;
      ++hits[aims[at]];
      std::erase(wanted, aims[at]);
    }
  }

  std::size_t kills = 0;
  std::map<std::string, std::size_t> hits;
};

TEST_F(KillsTest, ALaterHostDeliversAllThatKilledHostsAccepted) {
  constexpr int kMostWaves = 40;

  play([&](Dice& dice) {
    service.answerAtRandom(dice.seed(), {200, 200, 200, 200, 200, 400, 400, 503});
    Names ownWork = namesOf(kOwnWork);
    Names recovery = namesOf(kRecovery);
    const auto choose = [&](const Names& wanted, const Aims& all) -> std::string {
      return dice.pick(wanted.empty() ? namesOf(all) : wanted);
    };

    for (int wave = 0; !(ownWork.empty() && recovery.empty()) && !HasFailure(); ++wave) {
      ASSERT_LT(wave, kMostWaves) << "no kill hit " << testing::PrintToString(ownWork) << " or "
                                  << testing::PrintToString(recovery);
      killHosts({choose(ownWork, kOwnWork), choose(ownWork, kOwnWork), "anywhere"}, ownWork, dice);
      killHosts({choose(recovery, kRecovery)}, recovery, dice);
    }

    service.answerNormally();
    Host survivor(configGuid);
    survivor.goOnline();
    EXPECT_TRUE(everythingArrives());
    EXPECT_TRUE(orphansAreDeleted());
  });
}

}  // namespace
}  // namespace velmora::test
